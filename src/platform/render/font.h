#pragma once
// The game's typeface, Comfortaa (Bold and Regular), baked once into a signed-distance-field
// glyph atlas so one texture serves every text size in the UI and in the 3D scene. CPU only: text
// can be measured without a window. Baking the distance fields is the slowest part of a start,
// so the atlas is kept as a baked file (made at build time, else cached at the first start) and
// only baked again when the font files or the baking change.

#include "platform/storage/baked_file.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace polyx {

/// Where the two faces are read from.
struct FontFiles {
    std::string bold;     ///< TrueType file of the bold face
    std::string regular;  ///< TrueType file of the regular face

    /// The Debian paths of fonts-comfortaa, each overridable by the environment variables
    /// POLYX_FONT_BOLD and POLYX_FONT_REGULAR (a path to a TrueType file).
    static FontFiles Default();
};

/// One face: 0 = bold, 1 = regular.
enum class FontFace { Bold = 0, Regular = 1 };

class Font {
public:
    /// Glyph pixel height at which the atlas is baked; sizes are scaled from it.
    static constexpr float kBaseSize = 48.0f;
    /// Distance-field spread around each glyph, in base pixels.
    static constexpr int kSpread = 6;

    struct Glyph {
        glm::vec2 uvMin{0.0f};   ///< atlas texture coordinates of the lower-left corner (v grows upward)
        glm::vec2 uvMax{0.0f};   ///< atlas texture coordinates of the upper-right corner
        glm::vec2 offset{0.0f};  ///< lower-left of the quad relative to the pen on the baseline, base pixels, y up
        glm::vec2 size{0.0f};    ///< quad size in base pixels (0 for blanks)
        float advance = 0.0f;    ///< pen advance in base pixels
    };

    /// The name of the atlas's baked file.
    static constexpr const char* kAtlasFile = "font-atlas.bin";

    /// Reads both faces and takes the atlas (printable ASCII and Latin-1) from the first of
    /// `places` whose baked file was made from these very faces; else bakes it and stores it in
    /// places.cache (when set; a failed store only costs the next start the bake again). Throws
    /// std::runtime_error naming the file when a file cannot be read or is not a TrueType font.
    explicit Font(const FontFiles& files, const BakedPlaces& places = {});
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The glyph of `codepoint` in `face`; the glyph of '?' for characters the atlas lacks.
    const Glyph& Find(FontFace face, char32_t codepoint) const;
    /// Kerning between two characters, base pixels (usually <= 0).
    float Kerning(FontFace face, char32_t left, char32_t right) const;
    /// Height above the baseline of the tallest glyphs, base pixels (> 0).
    float Ascent(FontFace face) const;
    /// Depth below the baseline of the deepest glyphs, base pixels (> 0).
    float Descent(FontFace face) const;
    /// Distance between baselines of two lines of one size, base pixels.
    float LineHeight(FontFace face) const;

    int AtlasWidth() const { return atlasWidth_; }
    int AtlasHeight() const { return atlasHeight_; }
    /// Row-major, one byte per texel, bottom row first (ready for glTexImage2D); 128 = glyph edge.
    const std::vector<std::uint8_t>& AtlasPixels() const { return atlas_; }
    /// What the atlas's baked file is: its key hashes both faces' bytes and the baking settings.
    const BakedId& AtlasId() const { return atlasId_; }
    /// The atlas and every glyph, as the baked file's payload.
    std::vector<std::uint8_t> AtlasPayload() const;
    /// True when the atlas came from a baked file, false when this font baked it.
    bool AtlasWasLoaded() const { return atlasLoaded_; }

private:
    struct FaceData;
    FaceData& face(FontFace f) const;
    void BakeAtlas();
    bool LoadAtlas(std::span<const std::uint8_t> payload);
    void SetFallbacks();

    std::vector<std::uint8_t> atlas_;  // atlasWidth_ * atlasHeight_ texels
    int atlasWidth_ = 0;               // > 0 after construction
    int atlasHeight_ = 0;              // > 0 after construction
    std::vector<std::unique_ptr<FaceData>> faces_;  // two entries, index = FontFace
    BakedId atlasId_;                  // kind "font-atlas", key of the faces and settings
    bool atlasLoaded_ = false;         // the atlas came from a baked file
};

/// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace polyx
