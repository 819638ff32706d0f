#pragma once
// The game's icons, drawn by our own code into one texture atlas: switch icons (music, sound,
// rotation), play controls, arrows, share, the six shape kinds, star, trophy, coin and a few
// helpers. CPU only; the renderer uploads the pixels.

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace polyx {

class IconAtlas {
public:
    /// Side of one icon cell in texels.
    static constexpr int kCell = 128;

    /// Draws every icon. Takes a few milliseconds.
    IconAtlas();

    /// Every icon name, in atlas order: "music_on", "music_off", "sound_on", "sound_off",
    /// "rotate_unlocked", "rotate_locked", "pause", "play", "restart", "next", "back", "share",
    /// "kind_cube", "kind_cone", "kind_sphere", "kind_cylinder", "kind_capsule", "kind_diamond",
    /// "star", "star_outline", "trophy", "coin", "lock", "close", "check", "home", "info",
    /// "video", "clock", "checker", "knight", "circle". Kind, star, trophy and coin icons carry
    /// their own colours (tint them white); the others are white, to be tinted by the caller.
    static const std::vector<std::string>& Names();

    /// Atlas rectangle of `name` as uvMin (x, y) and uvMax (z, w), v growing upward; false when
    /// the name is unknown.
    bool Find(std::string_view name, glm::vec4& uv) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Premultiplied RGBA, row-major, bottom row first.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    /// The pixels of one icon (kCell x kCell premultiplied RGBA, bottom row first); empty for an
    /// unknown name. For tests and previews.
    std::vector<std::uint8_t> IconPixels(std::string_view name) const;

private:
    int width_ = 0;                    // columns * kCell
    int height_ = 0;                   // rows * kCell
    std::vector<std::uint8_t> pixels_; // width_ * height_ * 4
};

}  // namespace polyx
