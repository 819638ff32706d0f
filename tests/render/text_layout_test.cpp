// Text measuring and placement with the real Comfortaa faces.

#include "platform/render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace polyx {
namespace {

// Built on the first call and kept until the process ends, so the tests that call this share one
// font and the reference stays valid. If the constructor throws, the calling test fails and the
// next call tries again.
const Font& TheFont() {
    static const Font font(FontFiles::Default());
    return font;
}

// Starts inside out, so the first quad sets both corners. With no quads, min stays at 1e9 and max
// at -1e9, which makes the nearness checks fail instead of passing on an empty layout.
struct Bounds { glm::vec2 min{1e9f}, max{-1e9f}; };
Bounds BoundsOf(const std::vector<GlyphQuad>& quads) {
    Bounds b;
    for (const GlyphQuad& q : quads) {
        b.min = glm::min(b.min, q.min);
        b.max = glm::max(b.max, q.max);
    }
    return b;
}

TEST(TextMeasure, WidthGrowsWithSizeAndLength) {
    const Font& f = TheFont();
    const float w24 = MeasureTextWidth(f, "HISCORE: 1250", 24.0f);
    // A loose floor: the 13 characters must take more than 96 units at size 24.
    EXPECT_GT(w24, 24.0f * 4);
    EXPECT_NEAR(MeasureTextWidth(f, "HISCORE: 1250", 48.0f), 2.0f * w24, 1.0f);
    EXPECT_LT(MeasureTextWidth(f, "HISCORE", 24.0f), w24);
    EXPECT_LT(MeasureTextWidth(f, "HISCORE", 24.0f, FontFace::Regular), MeasureTextWidth(f, "HISCORE", 24.0f))
        << "regular is narrower than bold";
    EXPECT_EQ(MeasureTextWidth(f, "", 24.0f), 0.0f);
}

TEST(TextMeasure, LinesAndRunsOfDifferentSizes) {
    const Font& f = TheFont();
    const TextExtent one = MeasureText(f, {{"AB", 30.0f}});
    const TextExtent two = MeasureText(f, {{"AB\nABCD", 30.0f}});
    EXPECT_EQ(one.lines, 1);
    EXPECT_EQ(two.lines, 2);
    // The block is as wide as its widest line, here the second, and not the sum of both.
    EXPECT_FLOAT_EQ(two.width, MeasureTextWidth(f, "ABCD", 30.0f));
    EXPECT_NEAR(two.height, 2.0f * one.height, 1.0f);
    // A caption line in small type above a number in big type: the block is between the two.
    const TextExtent mixed = MeasureText(f, {{"LEVEL HIGH SCORE:\n", 17.0f}, {"1250", 40.0f}});
    // The newline that ends the small run starts the second line, so the big run adds no third
    // one.
    EXPECT_EQ(mixed.lines, 2);
    // Two lines all in 17 and two lines all in 40 bracket the mixed block, so each line's height
    // has to follow its own run.
    EXPECT_GT(mixed.height, MeasureText(f, {{"A\nB", 17.0f}}).height);
    EXPECT_LT(mixed.height, MeasureText(f, {{"A\nB", 40.0f}}).height);
    // No runs at all still count as one line.
    EXPECT_EQ(MeasureText(f, {}).lines, 1);
}

TEST(TextLayout, AlignsInsideTheRect) {
    const Font& f = TheFont();
    // The rect is x, y, width, height with y pointing up: it spans 100 to 400 across and 200 to
    // 320 upward, so Top is checked near 320 and Bottom near 200.
    const glm::vec4 rect(100.0f, 200.0f, 300.0f, 120.0f);
    const std::vector<TextRun> runs = {{"Polyx", 32.0f}};
    const float width = MeasureTextWidth(f, "Polyx", 32.0f);
    struct Case { TextAlignH h; TextAlignV v; };
    // Three pairs use each of these settings once, instead of trying all nine combinations.
    for (const Case c : {Case{TextAlignH::Left, TextAlignV::Top}, Case{TextAlignH::Centre, TextAlignV::Middle},
                         Case{TextAlignH::Right, TextAlignV::Bottom}}) {
        const Bounds b = BoundsOf(LayoutText(f, runs, FontFace::Bold, rect, c.h, c.v));
        const float inkCentreX = 0.5f * (b.min.x + b.max.x), inkCentreY = 0.5f * (b.min.y + b.max.y);
        if (c.h == TextAlignH::Left) {
            EXPECT_NEAR(b.min.x, rect.x, 8.0f);
        }
        if (c.h == TextAlignH::Centre) {
            EXPECT_NEAR(inkCentreX, rect.x + rect.z / 2, 4.0f);
        }
        if (c.h == TextAlignH::Right) {
            EXPECT_NEAR(b.max.x, rect.x + rect.z, 8.0f);
        }
        if (c.v == TextAlignV::Top) {
            EXPECT_NEAR(b.max.y, rect.y + rect.w, 12.0f);
        }
        if (c.v == TextAlignV::Middle) {
            EXPECT_NEAR(inkCentreY, rect.y + rect.w / 2, 8.0f);
        }
        if (c.v == TextAlignV::Bottom) {
            EXPECT_NEAR(b.min.y, rect.y, 12.0f);
        }
        // Alignment may move the text but must not stretch it, so the same width is expected in
        // all three cases.
        EXPECT_NEAR(b.max.x - b.min.x, width, 12.0f);
    }
}

TEST(TextLayout, OneQuadPerVisibleCharacterAndLinesStackDownward) {
    const Font& f = TheFont();
    const auto quads = LayoutText(f, {{"A B\nC", 24.0f}}, FontFace::Bold, glm::vec4(0, 0, 200, 100), TextAlignH::Left,
                                  TextAlignV::Top);
    ASSERT_EQ(quads.size(), 3u);  // the blank has no quad
    // Quads come in text order, so 0 is A and 2 is C. Lower means a smaller y, and an overlap of
    // up to 4 units is let through.
    EXPECT_LT(quads[2].max.y, quads[0].min.y + 4.0f) << "the second line is below the first";
    for (const GlyphQuad& q : quads) {
        EXPECT_GT(q.uvMax.x, q.uvMin.x);
        EXPECT_GT(q.uvMax.y, q.uvMin.y);
    }
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    struct Case { std::string in; std::u32string out; };
    // The bytes c3 a9 carry the bits 3 and 0x29, giving 3 * 64 + 0x29 = 0xe9. The literal "\xff"
    // "b" is split because b is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"ok", U"ok"},
        {"caf\xc3\xa9", U"caf\u00e9"},
        {"\xe2\x82\xac", U"\u20ac"},
        {"a\xc3", U"a\ufffd"},      // cut short
        {"\xff" "b", U"\ufffdb"},   // not a lead byte
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
    // An unknown character is drawn as '?', not dropped.
    const Font& f = TheFont();
    // Comparing addresses shows that both lookups return the very same stored glyph, not just a
    // similar one.
    EXPECT_EQ(&f.Find(FontFace::Bold, U'\u4e2d'), &f.Find(FontFace::Bold, U'?'));
}

TEST(FontFiles, EnvironmentOverridesAndBadFilesAreReported) {
    setenv("POLYX_FONT_BOLD", "/nonexistent/Bold.ttf", 1);
    const FontFiles files = FontFiles::Default();
    // Cleared as soon as the paths are read, so that the later Default() call below gets no
    // override.
    unsetenv("POLYX_FONT_BOLD");
    EXPECT_EQ(files.bold, "/nonexistent/Bold.ttf");
    EXPECT_NE(files.regular.find("Comfortaa-Regular.ttf"), std::string::npos);
    try {
        const Font font(files);
        ADD_FAILURE() << "a missing font file was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/Bold.ttf"), std::string::npos) << e.what();
    }
    FontFiles notAFont = FontFiles::Default();
    // Bold keeps its default here, so the error has to come from the regular face, whose path
    // names a C++ source file.
    notAFont.regular = std::string(POLYX_TEST_DATA) + "/render/meshes_test.cpp";
    EXPECT_THROW(Font{notAFont}, std::runtime_error);
}

}  // namespace
}  // namespace polyx
