// A panel over the whole screen (the welcome panel of a start) hides the 3D scene: the frame
// draws only the UI, the scene is drawn once unseen to have the driver ready for it, and the
// first frame after the panel has gone shows the scene exactly as a fresh renderer draws it.
// What a start makes beside the window (the atlases, on a worker thread) draws as the renderer's own.

#include "platform/render/renderer.h"
#include "platform/render/ui_cover.h"
#include "platform/window/window.h"
#include "render/display_guard.h"
#include "render/look_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

namespace polyx {
namespace {

UiDraw ScreenPanel(glm::vec2 screen) {
    UiDraw d;
    d.kind = UiDraw::Panel;
    d.rect = glm::vec4(0.0f, 0.0f, screen.x, screen.y);
    d.colour = glm::vec4(0.1f, 0.15f, 0.26f, 1.0f);
    return d;
}

TEST(UiHidesScene, OnlyAnOpaqueUnturnedPanelOverEveryPixel) {
    const glm::vec2 screen(540.0f, 960.0f);
    struct Case {
        const char* what;
        void (*change)(UiDraw&);
        bool hides;
    };
    const Case cases[] = {
        {"the screen's own rect", [](UiDraw&) {}, true},
        {"reaching past the screen", [](UiDraw& d) { d.rect = glm::vec4(-10.0f, -40.0f, 560.0f, 1010.0f); }, true},
        {"an image without a sprite", [](UiDraw& d) { d.kind = UiDraw::Image; }, true},
        {"an image of an icon", [](UiDraw& d) { d.kind = UiDraw::Image; d.sprite = "cube"; }, false},
        {"text", [](UiDraw& d) { d.kind = UiDraw::Text; d.text = "POLYX"; }, false},
        {"a button", [](UiDraw& d) { d.kind = UiDraw::Button; }, false},
        {"see-through", [](UiDraw& d) { d.colour.a = 0.99f; }, false},
        {"turned", [](UiDraw& d) { d.rotationDeg = 0.5f; }, false},
        {"a pixel short on the left", [](UiDraw& d) { d.rect.x = 1.0f; d.rect.z -= 1.0f; }, false},
        {"a pixel short at the top", [](UiDraw& d) { d.rect.w -= 1.0f; }, false},
        {"a pixel short on the right", [](UiDraw& d) { d.rect.z -= 1.0f; }, false},
        {"a pixel short at the bottom", [](UiDraw& d) { d.rect.y = 1.0f; d.rect.w -= 1.0f; }, false},
        {"rounded corners on the screen's", [](UiDraw& d) { d.cornerRadius = 20.0f; }, false},
        {"rounded corners beyond the screen's",
         [](UiDraw& d) {
             d.cornerRadius = 20.0f;
             d.rect = glm::vec4(-20.0f, -20.0f, 580.0f, 1000.0f);
         },
         true},
        {"an opaque border", [](UiDraw& d) { d.borderWidth = 3.0f; d.borderColour = glm::vec4(1.0f); }, true},
        {"a see-through border", [](UiDraw& d) { d.borderWidth = 3.0f; d.borderColour = glm::vec4(1.0f, 1.0f, 1.0f, 0.5f); }, false},
    };
    for (const Case& c : cases) {
        RenderFrame f;
        f.target.uiSize = screen;
        UiDraw d = ScreenPanel(screen);
        c.change(d);
        f.ui.push_back(d);
        EXPECT_EQ(UiHidesScene(f), c.hides) << c.what;
    }

    // Anywhere in the draw order; the UI in a smaller UI space than the framebuffer counts in
    // UI pixels.
    RenderFrame f;
    f.target.uiSize = screen;
    EXPECT_FALSE(UiHidesScene(f)) << "no UI";
    UiDraw small = ScreenPanel(screen);
    small.rect = glm::vec4(20.0f, 20.0f, 100.0f, 100.0f);
    f.ui = {small, ScreenPanel(screen), small};
    EXPECT_TRUE(UiHidesScene(f));
    f.target.framebufferSize = glm::ivec2(1080, 1920);
    EXPECT_TRUE(UiHidesScene(f));
    f.target.uiSize = glm::vec2(1080.0f, 1920.0f);
    EXPECT_FALSE(UiHidesScene(f)) << "a panel of half the UI space";
}

class HiddenSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        verdict_ = testing::EnsureDisplay();
        if (!verdict_.runHere) return;
        WindowOptions options;
        options.vsync = false;
        options.width = 540;
        options.height = 960;
        try {
            window_ = std::make_unique<Window>(options);
        } catch (const std::exception& e) {
            testing::ReportSkipToParent(e.what());
            skipReason_ = e.what();
            return;
        }
        renderer_ = std::make_unique<Renderer>();
    }

    bool Here() {
        if (!verdict_.runHere) {
            if (verdict_.skipped) skipReason_ = verdict_.message;
            else EXPECT_EQ(verdict_.childExit, 0) << verdict_.message;
            return false;
        }
        return window_ && renderer_;
    }

    Image Draw(Renderer& renderer, const RenderFrame& frame) {
        renderer.Render(frame);
        Image image = window_->ReadPixels();
        window_->Swap();
        return image;
    }

    testing::DisplayVerdict verdict_;
    std::string skipReason_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
};

TEST_F(HiddenSceneTest, IsPreparedUnseenAndShownWholeOnceThePanelGoes) {
    if (!Here()) {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        return;
    }
    const glm::ivec2 size = window_->DrawableSize();
    testing::LookScene scene = testing::BuildLookScene(size);
    RenderFrame covered = scene.frame;
    const UiDraw panel = ScreenPanel(glm::vec2(size));
    covered.ui.push_back(panel);
    covered.ui.push_back(scene.frame.ui.front());  // UI over the panel still shows

    const Image first = Draw(*renderer_, covered);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 0);
    EXPECT_EQ(renderer_->LastStats().scenePrepared, 0);
    EXPECT_EQ(renderer_->LastStats().shadowMapDraws, 0);
    // Two frames prepare it: the shadow map is drawn on the first of them.
    for (int step = 0; step < 2; ++step) {
        const Image unseen = Draw(*renderer_, covered);
        EXPECT_EQ(renderer_->LastStats().sceneDraws, 0) << "step " << step;
        EXPECT_EQ(renderer_->LastStats().scenePrepared, 1) << "step " << step;
        EXPECT_EQ(renderer_->LastStats().shadowMapDraws, step == 0 ? 1 : 0) << "step " << step;
        EXPECT_EQ(first.rgba, unseen.rgba) << "the unseen scene showed through at step " << step;
    }
    Draw(*renderer_, covered);
    EXPECT_EQ(renderer_->LastStats().scenePrepared, 0) << "prepared once only";

    // Outside the UI drawn over it, every pixel is the panel's colour.
    const glm::vec4 over = scene.frame.ui.front().rect;
    int off = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            if (x >= over.x - 40 && x <= over.x + over.z + 40 && y >= over.y - 40 && y <= over.y + over.w + 40) continue;
            const glm::u8vec4 p = first.At(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - static_cast<int>(panel.colour[c] * 255.0f + 0.5f)) > 1) ++off;
        }
    EXPECT_EQ(off, 0) << "pixels not the panel's";

    // The panel goes: the scene is drawn whole at the window's size, as a renderer that never
    // saw the panel draws it. Covered again while a shape moves, it is drawn again once shown.
    auto worstDifference = [](const Image& a, const Image& b) {
        int worst = a.rgba.size() == b.rgba.size() ? 0 : 255;
        for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
            worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
        return worst;
    };
    const Image shown = Draw(*renderer_, scene.frame);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 1);
    EXPECT_EQ(renderer_->LastStats().scenePixels, size.x * size.y);
    Renderer fresh;
    EXPECT_LE(worstDifference(shown, Draw(fresh, scene.frame)), 1) << "the scene after the panel differs from a fresh drawing";

    MeshDraw& shape = *std::find_if(covered.meshes.begin(), covered.meshes.end(),
                                    [&](const MeshDraw& m) { return m.mesh == scene.shapes[1].kind; });
    shape.model[3] += glm::vec4(0.4f, 0.0f, 0.3f, 0.0f);
    Draw(*renderer_, covered);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 0);
    EXPECT_EQ(renderer_->LastStats().scenePrepared, 0);
    RenderFrame moved = covered;
    moved.ui = scene.frame.ui;
    const Image again = Draw(*renderer_, moved);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 1);
    Renderer fresher;
    EXPECT_LE(worstDifference(again, Draw(fresher, moved)), 1) << "the moved shape is not where a fresh drawing has it";
}

// A start reads the atlases and makes their mip levels on a worker thread while the window
// opens; a renderer made from them draws the picture, UI text and icons included, exactly as one
// that made its own.
TEST_F(HiddenSceneTest, AtlasesMadeOnAWorkerThreadDrawAsARenderersOwn) {
    if (!Here()) {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        return;
    }
    const testing::LookScene scene = testing::BuildLookScene(window_->DrawableSize());
    std::unique_ptr<RendererAssets> assets;
    std::thread([&assets] { assets = std::make_unique<RendererAssets>(); }).join();
    ASSERT_TRUE(assets);
    EXPECT_FALSE(assets->fontLevels.empty());
    EXPECT_FALSE(assets->iconLevels.empty());
    Renderer fromWorker({}, std::move(assets));
    const Image own = Draw(*renderer_, scene.frame);
    EXPECT_EQ(Draw(fromWorker, scene.frame).rgba, own.rgba);
}

}  // namespace
}  // namespace polyx
