// The gradient behind the board covers every pixel the board leaves and skips the ones deep inside it.

#include "platform/render/background_cover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace polyx {
namespace {

// Signed distance of `p` inside the convex quad (positive inside, negative outside), either winding.
float Inside(const std::array<glm::vec2, 4>& q, glm::vec2 p) {
    // Twice the signed area by the shoelace sum, of which only the sign is used: it tells the
    // winding. The square from (100, 100) to (400, 400) listed as in the cases below gives
    // +180000; listed the other way round it gives -180000.
    float area = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = q[static_cast<std::size_t>(i)], b = q[static_cast<std::size_t>((i + 1) % 4)];
        area += a.x * b.y - a.y * b.x;
    }
    float d = std::numeric_limits<float>::max();
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = q[static_cast<std::size_t>(i)], b = q[static_cast<std::size_t>((i + 1) % 4)];
        const glm::vec2 e = glm::normalize(b - a);
        // Cross product of the unit side and the vector to the point, so its size is the distance
        // to the side's line. For the side (100, 100) to (400, 100) and the point (250, 110) it is
        // 1 * 10 - 0 * 150 = 10.
        const float side = e.x * (p.y - a.y) - e.y * (p.x - a.x);
        // The smallest distance decides, since a point is inside only when it is on the inner side
        // of all four lines. Beyond a corner this is the distance to a line and not to the corner,
        // but the sign still holds.
        d = std::min(d, area > 0.0f ? side : -side);
    }
    return d;
}

// How deep `p` lies inside the triangle (a, b, c): its distance to the nearest side, negative outside.
float InTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 p) {
    const glm::vec2 corners[3] = {a, b, c};
    // Again twice a signed area, so triangles of either winding can be measured.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    float d = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 from = corners[i], e = glm::normalize(corners[(i + 1) % 3] - from);
        const float side = e.x * (p.y - from.y) - e.y * (p.x - from.x);
        d = std::min(d, area > 0.0f ? side : -side);
    }
    return d;
}

TEST(BackgroundCover, CoversAllButTheInsideOfTheOutline) {
    const glm::vec2 screen(540.0f, 960.0f);
    struct Case { const char* what; std::array<glm::vec2, 4> outline; };
    const Case cases[] = {
        {"board seen from the front", {{{40, 150}, {500, 150}, {470, 780}, {70, 780}}}},
        {"same, clockwise", {{{70, 780}, {470, 780}, {500, 150}, {40, 150}}}},
        {"square", {{{100, 100}, {400, 100}, {400, 400}, {100, 400}}}},
        {"reaching past the screen", {{{-80, -50}, {620, 20}, {560, 1100}, {-30, 990}}}},
        {"turned", {{{270, 100}, {500, 480}, {270, 860}, {40, 480}}}},
    };
    // Splits the pixels into three bands: depth below 0.5 must be covered, depth above 2.0 must be
    // left out, and the strip between may go either way.
    const float inset = 1.5f;
    for (const Case& c : cases) {
        const std::vector<glm::vec2> tris = CoverOutside(c.outline, screen, inset);
        ASSERT_FALSE(tris.empty()) << c.what;
        // The loop below reads three corners at a time and would run past the end on a partial
        // triangle.
        ASSERT_EQ(tris.size() % 3, 0u);
        int wrong = 0, skipped = 0;
        for (int y = 0; y < 960 && wrong < 5; y += 3)
            for (int x = 0; x < 540 && wrong < 5; x += 3) {
                const glm::vec2 p(x + 0.5f, y + 0.5f);
                // Ends as the depth in the triangle that holds the pixel best; above zero means at
                // least one triangle covers it.
                float best = -std::numeric_limits<float>::max();
                for (std::size_t t = 0; t < tris.size(); t += 3) best = std::max(best, InTriangle(tris[t], tris[t + 1], tris[t + 2], p));
                const float depth = Inside(c.outline, p);
                // On a side two triangles share counts: the rasteriser gives such a pixel to one of them.
                if (depth < 0.5f && best < -1e-3f) {
                    ++wrong;
                    ADD_FAILURE() << c.what << ": pixel " << x << "," << y << " outside or on the rim is not covered";
                }
                if (depth > inset + 0.5f && best > 0.0f) {
                    ++wrong;
                    ADD_FAILURE() << c.what << ": pixel " << x << "," << y << " inside the outline is drawn";
                }
                skipped += best <= 0.0f;
            }
        EXPECT_GT(skipped, 0) << c.what;
    }
}

TEST(BackgroundCover, NoHoleWhenTheOutlineIsNoConvexQuad) {
    const glm::vec2 screen(540.0f, 960.0f);
    // The strip is 2 high, and an inset of 1.5 from both long sides leaves 2 - 3 = -1, so nothing
    // remains to cut out.
    EXPECT_TRUE(CoverOutside({{{100, 100}, {400, 100}, {400, 102}, {100, 102}}}, screen, 1.5f).empty()) << "thinner than the inset";
    // The second and fourth sides cross at (250, 250), and the two halves cancel to a signed area
    // of 0.
    EXPECT_TRUE(CoverOutside({{{100, 100}, {400, 100}, {100, 400}, {400, 400}}}, screen, 1.5f).empty()) << "crossed";
    EXPECT_TRUE(CoverOutside({{{100, 100}, {100, 100}, {400, 400}, {100, 400}}}, screen, 1.5f).empty()) << "two corners in one";
    EXPECT_TRUE(CoverOutside({{{100, 100}, {300, 250}, {400, 100}, {250, 400}}}, screen, 1.5f).empty()) << "dented";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a check that only rejects values that are too small would
    // let this outline through.
    EXPECT_TRUE(CoverOutside({{{nan, 100}, {400, 100}, {400, 400}, {100, 400}}}, screen, 1.5f).empty()) << "not a number";
}

}  // namespace
}  // namespace polyx
