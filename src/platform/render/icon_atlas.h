#pragma once
// The game's icons, drawn by our own code into one texture atlas: switch icons (music, sound,
// rotation), play controls, arrows, share, the six shape kinds, star, trophy, coin and a few
// helpers. CPU only; the renderer uploads the pixels.

#include "platform/storage/baked_file.h"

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

    /// The name of the atlas's baked file.
    static constexpr const char* kAtlasFile = "icon-atlas.bin";

    /// Takes the atlas from the first of `places.readOnly` that holds this build's (made by
    /// polyx-bake with the game's own drawing code), else draws every icon (tens of
    /// milliseconds). Never from a cache: code draws the icons, and a key cannot see the code.
    explicit IconAtlas(const BakedPlaces& places = {});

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
    /// What the atlas's baked file is: its key hashes the icon names, the cell size and the palette.
    static BakedId Id();
    /// The atlas as the baked file's payload.
    std::vector<std::uint8_t> Payload() const;
    /// True when the atlas came from a baked file, false when this one drew it.
    bool WasLoaded() const { return loaded_; }

private:
    int width_ = 0;                    // columns * kCell
    int height_ = 0;                   // rows * kCell
    std::vector<std::uint8_t> pixels_; // width_ * height_ * 4
    bool loaded_ = false;              // read from a baked file
};

}  // namespace polyx
