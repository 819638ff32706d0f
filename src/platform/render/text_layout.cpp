/*
 * Turns styled text runs into lines, then either measures them or places one textured quad per
 * visible glyph. Measuring and placing both start from BreakLines and BlockHeight, so a size
 * measured for the UI matches what is later drawn. No state is kept between calls. Lines break
 * only at '\n', never to fit a width, and y points up, so placement walks downwards from the top
 * of the block.
 */
#include "platform/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace polyx {
namespace {

struct Piece {
    std::u32string text;  // no line breaks
    float size;           // pixels, > 0
};

struct Line {
    std::vector<Piece> pieces;  // at least one (possibly empty) piece, which gives an empty line its height
    float width = 0, ascent = 0, descent = 0, gap = 0;
};

// Kerning is added only between neighbours inside one piece, never across a run boundary.
// LayoutText moves its pen by the same rule; change both together or aligned lines shift.
float PieceWidth(const Font& font, FontFace face, const Piece& piece) {
    const float scale = piece.size / Font::kBaseSize;
    float width = 0.0f;
    for (std::size_t i = 0; i < piece.text.size(); ++i) {
        width += font.Find(face, piece.text[i]).advance * scale;
        if (i + 1 < piece.text.size()) width += font.Kerning(face, piece.text[i], piece.text[i + 1]) * scale;
    }
    return width;
}

std::vector<Line> BreakLines(const Font& font, const std::vector<TextRun>& runs, FontFace face) {
    std::vector<Line> lines(1);
    for (const TextRun& run : runs) {
        const float size = std::max(run.size, 1.0f);
        // Each run opens its own piece, even when its text is empty, so its size still counts
        // towards the line's height.
        lines.back().pieces.push_back({U"", size});
        for (const char32_t c : DecodeUtf8(run.text)) {
            if (c == U'\n') {
                lines.emplace_back();
                // The new line starts with a piece at once, so back() is valid for the next
                // character, and "a\n" gives a second, empty line of full height.
                lines.back().pieces.push_back({U"", size});
            } else if (c != U'\r') {
                lines.back().pieces.back().text.push_back(c);
            }
        }
    }
    // Reached only when there are no runs at all; the one line then gets the height of 24-pixel
    // text.
    if (lines.back().pieces.empty()) lines.back().pieces.push_back({U"", 24.0f});
    for (Line& line : lines) {
        for (const Piece& p : line.pieces) {
            const float scale = p.size / Font::kBaseSize;
            line.width += PieceWidth(font, face, p);
            line.ascent = std::max(line.ascent, font.Ascent(face) * scale);
            line.descent = std::max(line.descent, font.Descent(face) * scale);
            line.gap = std::max(line.gap, (font.LineHeight(face) - font.Ascent(face) - font.Descent(face)) * scale);
        }
    }
    return lines;
}

float BlockHeight(const std::vector<Line>& lines) {
    float height = 0.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        height += lines[i].ascent + lines[i].descent;
        if (i > 0) height += lines[i].gap;
    }
    return height;
}

}  // namespace

TextExtent MeasureText(const Font& font, const std::vector<TextRun>& runs, FontFace face) {
    const std::vector<Line> lines = BreakLines(font, runs, face);
    TextExtent extent;
    for (const Line& line : lines) extent.width = std::max(extent.width, line.width);
    extent.height = BlockHeight(lines);
    extent.lines = static_cast<int>(lines.size());
    return extent;
}

float MeasureTextWidth(const Font& font, const std::string& text, float size, FontFace face) {
    return MeasureText(font, {{text, size}}, face).width;
}

std::vector<GlyphQuad> LayoutText(const Font& font, const std::vector<TextRun>& runs, FontFace face, glm::vec4 rect,
                                  TextAlignH alignH, TextAlignV alignV) {
    const std::vector<Line> lines = BreakLines(font, runs, face);
    const float height = BlockHeight(lines);
    float top = rect.y + rect.w;  // top of the block
    // With rect.y 0, rect.w 100 and height 40 the top is 70, so the block spans 70 down to 30.
    if (alignV == TextAlignV::Middle) top = rect.y + 0.5f * (rect.w + height);
    if (alignV == TextAlignV::Bottom) top = rect.y + height;

    std::vector<GlyphQuad> quads;
    float lineTop = top;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        if (li > 0) lineTop -= line.gap;
        // Only the baseline is rounded; lineTop keeps its fraction, so rounding errors do not add
        // up over many lines.
        const float baseline = std::round(lineTop - line.ascent);
        float pen = rect.x;
        if (alignH == TextAlignH::Centre) pen = rect.x + 0.5f * (rect.z - line.width);
        if (alignH == TextAlignH::Right) pen = rect.x + rect.z - line.width;
        pen = std::round(pen);
        for (const Piece& piece : line.pieces) {
            const float scale = piece.size / Font::kBaseSize;
            for (std::size_t i = 0; i < piece.text.size(); ++i) {
                const Font::Glyph& g = font.Find(face, piece.text[i]);
                if (g.size.x > 0.0f && g.size.y > 0.0f) {
                    GlyphQuad q;
                    q.min = glm::vec2(pen, baseline) + g.offset * scale;
                    q.max = q.min + g.size * scale;
                    q.uvMin = g.uvMin;
                    q.uvMax = g.uvMax;
                    quads.push_back(q);
                }
                // Blanks skip the quad but still move the pen.
                pen += g.advance * scale;
                if (i + 1 < piece.text.size()) pen += font.Kerning(face, piece.text[i], piece.text[i + 1]) * scale;
            }
        }
        lineTop -= line.ascent + line.descent;
    }
    return quads;
}

}  // namespace polyx
