// How UI draws become quads: order, shadows, rotation, button looks, icons and text.

#include "platform/render/ui_batch.h"

#include <gtest/gtest.h>

namespace polyx {
namespace {

struct UiFixture : ::testing::Test {
    static const Font& TheFont() {
        static const Font font(FontFiles::Default());
        return font;
    }
    static const IconAtlas& Icons() {
        static const IconAtlas icons;
        return icons;
    }
    UiBatch batch{TheFont(), Icons()};

    std::vector<int> Modes() const {
        std::vector<int> modes;
        for (std::size_t i = 0; i < batch.Vertices().size(); i += 4)
            modes.push_back(static_cast<int>(batch.Vertices()[i].shape.x));
        return modes;
    }
    // The quad's four corners.
    std::vector<glm::vec2> Corners(std::size_t quad) const {
        std::vector<glm::vec2> c;
        for (std::size_t i = 0; i < 4; ++i) c.push_back(batch.Vertices()[quad * 4 + i].position);
        return c;
    }
};

UiDraw Panel(glm::vec4 rect) {
    UiDraw d;
    d.kind = UiDraw::Panel;
    d.rect = rect;
    return d;
}

TEST_F(UiFixture, PanelsKeepDrawOrderAndShadowsGoUnderneath) {
    UiDraw shadowed = Panel({10, 10, 100, 50});
    shadowed.shadow = 8.0f;
    batch.Build({shadowed, Panel({0, 0, 20, 20})});
    EXPECT_EQ(Modes(), (std::vector<int>{UiBatch::kShadow, UiBatch::kRect, UiBatch::kRect}));
    EXPECT_EQ(batch.Indices().size(), 18u);
    // The shadow quad is grown by its blur; the second panel comes last.
    EXPECT_LT(Corners(0)[0].x, 10.0f - 7.0f);
    EXPECT_FLOAT_EQ(Corners(2)[2].x, 21.0f);  // 20 wide plus one pixel of edge
}

// Distance from a rounded rect of half size `half` and corner `r` about the origin, as the UI
// shader measures it (negative inside).
float RoundBox(glm::vec2 p, glm::vec2 half, float r) {
    const glm::vec2 q = glm::abs(p) - half + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

TEST_F(UiFixture, LargePanelsLeaveTheirFlatInsidesToFlatQuads) {
    UiDraw big = Panel({50, 40, 400, 200});
    big.cornerRadius = 30.0f;
    big.shadow = 10.0f;
    batch.Build({big}, 2.0f);
    // Per layer (shadow, then panel): the pieces cover the quad the shape needs, edge to edge
    // without overlap, and every flat piece lies where the shader gives the flat colour.
    struct Layer { int mode; glm::vec2 centre; glm::vec2 extent; float flatUntil; };
    const Layer layers[2] = {{UiBatch::kShadow, {250, 136}, {211, 111}, -10.0f},
                             {UiBatch::kRect, {250, 140}, {201, 101}, -0.25f}};
    const std::vector<int> modes = Modes();
    std::size_t q = 0;
    for (const Layer& layer : layers) {
        float area = 0.0f;
        int flats = 0, shaped = 0;
        std::vector<glm::vec4> boxes;
        for (; q < modes.size() && (modes[q] == layer.mode || modes[q] == UiBatch::kFlat); ++q) {
            const auto c = Corners(q);
            const glm::vec2 lo = c[0] - layer.centre, hi = c[2] - layer.centre;
            for (const glm::vec4& b : boxes)
                EXPECT_FALSE(lo.x < b.z && b.x < hi.x && lo.y < b.w && b.y < hi.y) << "pieces overlap, quad " << q;
            boxes.push_back({lo, hi});
            area += (hi.x - lo.x) * (hi.y - lo.y);
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(lo, -layer.extent - 1e-3f)) &&
                        glm::all(glm::lessThanEqual(hi, layer.extent + 1e-3f)));
            if (modes[q] == UiBatch::kFlat) {
                ++flats;
                EXPECT_EQ(batch.Vertices()[q * 4].colour, layer.mode == UiBatch::kShadow ? big.shadowColour : big.colour);
                for (const glm::vec2& p : c) EXPECT_LE(RoundBox(p - layer.centre, glm::vec2(200, 100), 30.0f), layer.flatUntil);
            } else {
                ++shaped;
            }
        }
        EXPECT_NEAR(area, 4.0f * layer.extent.x * layer.extent.y, 1.0f) << "mode " << layer.mode;
        EXPECT_GT(flats, 0);
        EXPECT_GT(shaped, 0);
    }
    EXPECT_EQ(q, modes.size());

    // Small or turned shapes are drawn whole.
    UiDraw small = Panel({0, 0, 60, 40});
    UiDraw turned = big;
    turned.rotationDeg = 5.0f;
    for (const UiDraw& d : {small, turned}) {
        batch.Build({d}, 2.0f);
        for (const int mode : Modes()) EXPECT_NE(mode, UiBatch::kFlat);
    }
}

TEST_F(UiFixture, RotationTurnsAboutThePivot) {
    UiDraw d = Panel({0, 0, 40, 20});
    d.rotationDeg = 90.0f;
    d.pivot = glm::vec2(0.0f);  // lower-left corner
    batch.Build({d});
    // The lower-right corner (41, -1 with the edge pixel) turns to (1, 41).
    const glm::vec2 turned = Corners(0)[1];
    EXPECT_NEAR(turned.x, 1.0f, 1e-4f);
    EXPECT_NEAR(turned.y, 41.0f, 1e-4f);
}

TEST_F(UiFixture, ButtonLooks) {
    UiDraw b;
    b.kind = UiDraw::Button;
    b.rect = glm::vec4(0, 0, 200, 80);
    b.colour = glm::vec4(0.2f, 0.7f, 0.3f, 1.0f);
    auto faceOf = [&](UiDraw d) {
        batch.Build({d});
        // The face is the last rounded rect: lip first, face on top.
        std::size_t face = 0;
        for (std::size_t q = 0; q < batch.Vertices().size() / 4; ++q)
            if (static_cast<int>(batch.Vertices()[q * 4].shape.x) == UiBatch::kRect) face = q;
        return std::make_pair(batch.Vertices()[face * 4], Modes().size());
    };
    const auto [normal, normalQuads] = faceOf(b);
    UiDraw pressed = b;
    pressed.pressed = true;
    const auto [down, downQuads] = faceOf(pressed);
    UiDraw disabled = b;
    disabled.disabled = true;
    disabled.pressed = true;  // disabled wins
    const auto [flat, flatQuads] = faceOf(disabled);

    EXPECT_LT(down.position.y, normal.position.y) << "a pressed face sits lower";
    EXPECT_EQ(normalQuads, 2u) << "lip and face";
    EXPECT_EQ(flatQuads, 1u) << "a disabled button has no lip";
    auto saturation = [](glm::vec4 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
    EXPECT_LT(saturation(flat.colour), saturation(normal.colour) * 0.5f);
}

TEST_F(UiFixture, ImagesTextAndButtonLabels) {
    UiDraw icon;
    icon.kind = UiDraw::Image;
    icon.rect = glm::vec4(0, 0, 64, 64);
    icon.sprite = "coin";
    UiDraw missing = icon;
    missing.sprite = "no_such_icon";  // draws as a plain rect
    UiDraw text;
    text.kind = UiDraw::Text;
    text.rect = glm::vec4(0, 100, 300, 50);
    text.text = "GO 1";
    UiDraw button = text;
    button.kind = UiDraw::Button;
    button.rect = glm::vec4(0, 200, 200, 80);
    button.sprite = "play";
    button.text = "OK";
    batch.Build({icon, missing, text, button});
    const std::vector<int> expected = {UiBatch::kIcon, UiBatch::kRect, UiBatch::kGlyph, UiBatch::kGlyph, UiBatch::kGlyph,
                                       UiBatch::kRect, UiBatch::kRect, UiBatch::kIcon,  UiBatch::kGlyph, UiBatch::kGlyph};
    EXPECT_EQ(Modes(), expected);
    glm::vec4 uv;
    ASSERT_TRUE(Icons().Find("coin", uv));
    EXPECT_EQ(batch.Vertices()[0].uv, glm::vec2(uv.x, uv.y));
    EXPECT_EQ(batch.Vertices()[2].uv, glm::vec2(uv.z, uv.w));
    // The label sits right of the icon.
    EXPECT_GT(batch.Vertices()[8 * 4].position.x, batch.Vertices()[7 * 4 + 1].position.x);
}

}  // namespace
}  // namespace polyx
