#pragma once
// Lays text runs out into glyph quads, and measures text for the UI's layout. CPU only.

#include "platform/render/font.h"
#include "platform/render/render_frame.h"

#include <string>
#include <vector>

namespace polyx {

/// One glyph placed on screen.
struct GlyphQuad {
    glm::vec2 min{0.0f};    ///< lower-left corner in layout pixels (y up)
    glm::vec2 max{0.0f};    ///< upper-right corner
    glm::vec2 uvMin{0.0f};  ///< atlas coordinates at min
    glm::vec2 uvMax{0.0f};  ///< atlas coordinates at max
};

/// Size of a laid-out block of text.
struct TextExtent {
    float width = 0.0f;   ///< widest line, pixels
    float height = 0.0f;  ///< from the top of the first line's ascent to the bottom of the last line's descent
    int lines = 0;        ///< number of lines (>= 1 for any input, even empty)
};

/// Width and height of `runs` laid out in `face`; '\n' starts a new line.
TextExtent MeasureText(const Font& font, const std::vector<TextRun>& runs, FontFace face = FontFace::Bold);

/// Width in pixels of the widest line of `text` at `size`.
float MeasureTextWidth(const Font& font, const std::string& text, float size, FontFace face = FontFace::Bold);

/// Places `runs` inside `rect` (x, y of the lower-left corner, width, height) with the given
/// alignment. Text larger than the rect overflows it around the alignment point; blanks get no quad.
std::vector<GlyphQuad> LayoutText(const Font& font, const std::vector<TextRun>& runs, FontFace face, glm::vec4 rect,
                                  TextAlignH alignH, TextAlignV alignV);

}  // namespace polyx
