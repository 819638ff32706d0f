// Renders the look scene in a real GL ES window and checks, pixel by pixel, that every part of
// the picture is there: board, frame, each shape in its own colour, shadows, aim line, burst,
// floating score, panel, text and the three button looks. The screenshot is saved for humans.

#include "platform/render/camera_math.h"
#include "platform/render/palette.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "render/display_guard.h"
#include "render/look_scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace polyx {
namespace {

using testing::LookScene;

// How far (in steps of 255) a picture may be from a fresh renderer's once the board comes from
// its kept pictures: the rims of the moving shapes' shadows mix its lit and shaded pictures, each
// rounded to 8 bits, where a fresh renderer lights the board in one go. Elsewhere they agree to 1.
constexpr int kShadowRimSteps = 2;

glm::vec3 Rgb(glm::u8vec4 p) { return glm::vec3(p.r, p.g, p.b) / 255.0f; }

// Per-channel median of the 5 x 5 patch around (x, y): robust against a specular glint or an edge.
glm::vec3 Patch(const Image& image, glm::vec2 at) {
    std::array<std::vector<float>, 3> channels;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const glm::vec3 c = Rgb(image.At(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy));
            for (int k = 0; k < 3; ++k) channels[k].push_back(c[k]);
        }
    glm::vec3 out;
    for (int k = 0; k < 3; ++k) {
        std::nth_element(channels[k].begin(), channels[k].begin() + 12, channels[k].end());
        out[k] = channels[k][12];
    }
    return out;
}

// The kind whose palette colour points the same way in RGB (light and shade change length more
// than direction).
std::string NearestKind(glm::vec3 colour) {
    static const char* kinds[6] = {"Cube", "Cone", "Sphere", "Cylinder", "Capsule", "Diamond"};
    std::string best;
    float bestDistance = 1e9f;
    for (const char* kind : kinds) {
        const float d = glm::length(glm::normalize(colour + 1e-4f) - glm::normalize(glm::vec3(palette::KindColour(kind)) + 1e-4f));
        if (d < bestDistance) { bestDistance = d; best = kind; }
    }
    return best;
}

float Saturation(glm::vec3 c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi > 0.0f ? (hi - lo) / hi : 0.0f;
}

class LookTest : public ::testing::Test {
protected:
    void SetUp() override {
        verdict_ = testing::EnsureDisplay();
        if (!verdict_.runHere) return;
        WindowOptions options;
        options.hidden = false;
        options.vsync = false;
        options.width = 540;
        options.height = 960;
        try {
            window_ = std::make_unique<Window>(options);
        } catch (const std::exception& e) {
            testing::ReportSkipToParent(e.what());  // no GL here: nothing to look at
            skipReason_ = e.what();
            return;
        }
        try {
            renderer_ = std::make_unique<Renderer>();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the renderer cannot start: " << e.what();
        }
    }

    // Runs the test body here, or reports the xvfb-run child's verdict; true = go on here.
    bool Here() {
        if (!verdict_.runHere) {
            if (verdict_.skipped) {
                skipReason_ = verdict_.message;
                return false;
            }
            EXPECT_EQ(verdict_.childExit, 0) << verdict_.message;
            return false;
        }
        return window_ && renderer_;
    }

    Image Draw(const RenderFrame& frame) {
        renderer_->Render(frame);
        Image image = window_->ReadPixels();
        window_->Swap();
        return image;
    }

    glm::ivec2 Size() const { return window_->DrawableSize(); }

    // The look scene's board, frame and shapes with no effects or UI over them.
    LookScene MeshesOnly() const {
        LookScene scene = testing::BuildLookScene(Size());
        scene.frame.ui.clear();
        scene.frame.particles.clear();
        scene.frame.lines.clear();
        scene.frame.texts3D.clear();
        return scene;
    }

    testing::DisplayVerdict verdict_;
    std::string skipReason_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
};

#define POLYX_LOOK_PREAMBLE()                                  \
    if (!Here()) {                                             \
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_; \
        return;                                                \
    }

TEST_F(LookTest, EveryPartOfTheSceneIsDrawn) {
    POLYX_LOOK_PREAMBLE();
    const glm::ivec2 size = Size();
    LookScene scene = testing::BuildLookScene(size);
    const RenderFrame& f = scene.frame;
    const Image image = Draw(f);
    ASSERT_EQ(image.width, size.x);
    std::string error;
    EXPECT_TRUE(SavePng(image, testing::BinaryFolder() + "render_look.png", &error)) << error;
    const glm::vec2 screen(size);

    // Board: the checker's pale blue at the board's centre, lit.
    const glm::vec3 board = Patch(image, glm::vec2(WorldToScreen(f.camera, {0.0f, 0.0f, -1.0f}, screen)));
    EXPECT_GT(board.b, board.r + 0.05f) << "board centre is not blue: " << board.r << "," << board.g << "," << board.b;
    EXPECT_GT(board.b, 0.6f);

    // Frame: the near wall is warm white, lighter than the board.
    const glm::vec3 wall = Patch(image, glm::vec2(WorldToScreen(f.camera, {0.0f, 0.6f, 7.2f}, screen)));
    EXPECT_GT(wall.r, 0.75f);
    EXPECT_LT(Saturation(wall), 0.2f);

    // Each shape in its own kind colour at its projected centre.
    for (const testing::LookShape& shape : scene.shapes) {
        const glm::vec3 at = WorldToScreen(f.camera, shape.position, screen);
        const glm::vec3 c = Patch(image, glm::vec2(at));
        EXPECT_EQ(NearestKind(c), shape.kind) << shape.kind << " at " << at.x << "," << at.y << " looks "
                                              << c.r << "," << c.g << "," << c.b;
        EXPECT_GT(Saturation(c), 0.2f) << shape.kind << " is washed out";
    }

    // Aim line: yellow-orange halfway along.
    const glm::vec3 mid = 0.5f * (f.lines[0].start + f.lines[0].end);
    const glm::vec3 line = Patch(image, glm::vec2(WorldToScreen(f.camera, mid, screen)));
    EXPECT_GT(line.r, 0.85f);
    EXPECT_LT(line.b, 0.3f);

    // Panel, title text and buttons.
    const glm::vec4 p = scene.panelRect;
    const glm::vec3 panel = Patch(image, {p.x + 40.0f, p.y + 12.0f});
    EXPECT_GT(panel.r, 0.9f);
    EXPECT_GT(panel.g, 0.9f);
    int inked = 0, total = 0;
    const glm::vec4 t = scene.titleRect;
    for (int y = static_cast<int>(t.y); y < static_cast<int>(t.y + t.w); ++y)
        for (int x = static_cast<int>(t.x); x < static_cast<int>(t.x + t.z); ++x, ++total)
            if (glm::length(Rgb(image.At(x, y)) - panel) > 0.3f) ++inked;
    EXPECT_GT(inked, total / 50) << "no text in the title rect";
    EXPECT_LT(inked, total / 2) << "the title rect is filled, not written";

    const glm::vec4 b = scene.buttonRect;
    const glm::vec3 face = Patch(image, {b.x + 16.0f, b.y + b.w * 0.6f});
    EXPECT_LT(glm::length(face - glm::vec3(scene.buttonColour)), 0.12f)
        << "button face " << face.r << "," << face.g << "," << face.b;
    const glm::vec4 d = scene.disabledRect;
    const glm::vec3 disabledFace = Patch(image, {d.x + 16.0f, d.y + d.w * 0.5f});
    EXPECT_LT(Saturation(disabledFace), Saturation(face) * 0.6f) << "a disabled button is not greyed";
    // Pressed: the face sits lower, so the top band of its rect shows the background instead.
    const glm::vec4 pr = scene.pressedRect;
    const glm::vec3 normalTop = Patch(image, {b.x + b.z * 0.5f, b.y + b.w - 4.0f});
    const glm::vec3 pressedTop = Patch(image, {pr.x + pr.z * 0.5f, pr.y + pr.w - 4.0f});
    EXPECT_GT(glm::length(normalTop - pressedTop), 0.15f) << "pressed and normal buttons look alike";
}

TEST_F(LookTest, ShadowsDarkenTheBoardBesideAShape) {
    POLYX_LOOK_PREAMBLE();
    LookScene scene = MeshesOnly();
    RenderFrame& f = scene.frame;
    f.light.direction = glm::vec3(-1.0f, -0.7f, 0.0f);  // low sun from +x: shadows fall toward -x
    const glm::vec3 cube = scene.shapes[0].position;
    const glm::vec2 beside(WorldToScreen(f.camera, cube + glm::vec3(-1.0f, -0.5f, 0.0f), glm::vec2(Size())));
    f.light.shadows = true;
    const glm::vec3 shaded = Patch(Draw(f), beside);
    f.light.shadows = false;
    const glm::vec3 open = Patch(Draw(f), beside);
    EXPECT_LT(glm::length(shaded), glm::length(open) * 0.85f)
        << "shadowed " << shaded.r << "," << shaded.g << "," << shaded.b << " vs open " << open.r << "," << open.g
        << "," << open.b;
}

// The sun's map is drawn again only when a caster or the sun moved, and then the shadow
// follows: a map kept too long would leave a shadow where the shape no longer stands.
TEST_F(LookTest, TheShadowMapIsRedrawnWhenACasterMovesAndOnlyThen) {
    POLYX_LOOK_PREAMBLE();
    LookScene scene = MeshesOnly();
    RenderFrame& f = scene.frame;
    f.light.direction = glm::vec3(-1.0f, -0.7f, 0.0f);
    const glm::vec3 cube = scene.shapes[0].position;
    const glm::vec2 beside(WorldToScreen(f.camera, cube + glm::vec3(-1.0f, -0.5f, 0.0f), glm::vec2(Size())));
    const Image first = Draw(f);
    EXPECT_EQ(renderer_->LastStats().shadowMapDraws, 1);
    const Image again = Draw(f);
    EXPECT_EQ(renderer_->LastStats().shadowMapDraws, 0) << "nothing moved";
    EXPECT_EQ(first.rgba, again.rgba) << "the kept map draws the same picture";

    // A mesh that casts nothing may move freely.
    auto cubeDraw = std::find_if(f.meshes.begin(), f.meshes.end(), [&](const MeshDraw& m) {
        return m.mesh == scene.shapes[0].kind && glm::vec3(m.model[3]) == cube;
    });
    ASSERT_NE(cubeDraw, f.meshes.end());
    MeshDraw ghost = *cubeDraw;
    ghost.castShadow = false;
    f.meshes.push_back(ghost);
    Draw(f);
    EXPECT_EQ(renderer_->LastStats().shadowMapDraws, 0) << "a mesh that casts no shadow was added";
    f.meshes.pop_back();
    cubeDraw = std::find_if(f.meshes.begin(), f.meshes.end(), [&](const MeshDraw& m) {
        return m.mesh == scene.shapes[0].kind && glm::vec3(m.model[3]) == cube;
    });

    const glm::vec3 shaded = Patch(Draw(f), beside);
    cubeDraw->model = glm::translate(cubeDraw->model, glm::vec3(0.0f, 0.0f, 2.5f));
    const glm::vec3 cleared = Patch(Draw(f), beside);
    EXPECT_EQ(renderer_->LastStats().shadowMapDraws, 1) << "the cube moved";
    EXPECT_GT(glm::length(cleared), glm::length(shaded) * 1.1f) << "the shadow left with the cube";

    f.light.direction = glm::vec3(-0.9f, -0.7f, 0.1f);
    Draw(f);
    EXPECT_EQ(renderer_->LastStats().shadowMapDraws, 1) << "the sun moved";
}

// The board's frame throws its shadows into a map of its own, kept while the shapes move; the
// picture stays the one a fresh renderer draws when a shape moves, when a wall moves (its map
// drawn again) and when a shape moves after that.
TEST_F(LookTest, TheFramesShadowsAreKeptApartFromTheShapes) {
    POLYX_LOOK_PREAMBLE();
    LookScene scene = MeshesOnly();
    RenderFrame& f = scene.frame;
    f.light.direction = glm::vec3(-1.0f, -0.7f, 0.0f);  // the +x wall shades a band of the board
    auto fresh = [&] {
        Renderer other;
        other.Render(f);
        Image image = window_->ReadPixels();
        window_->Swap();
        return image;
    };
    auto worst = [](const Image& a, const Image& b) {
        int w = 0;
        for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) w = std::max(w, std::abs(a.rgba[i] - b.rgba[i]));
        return w;
    };
    auto find = [&](const char* mesh, float x) {
        return std::find_if(f.meshes.begin(), f.meshes.end(),
                            [&](const MeshDraw& m) { return m.mesh == mesh && std::abs(m.model[3].x - x) < 0.5f; });
    };
    Draw(f);
    EXPECT_EQ(renderer_->LastStats().fixedShadowMapDraws, 1);
    const auto cube = find(scene.shapes[0].kind.c_str(), scene.shapes[0].position.x);
    const auto wall = find("Box", 5.2f);
    ASSERT_NE(cube, f.meshes.end());
    ASSERT_NE(wall, f.meshes.end());

    cube->model = glm::translate(cube->model, glm::vec3(0.0f, 0.0f, 0.4f));
    Image drawn = Draw(f);
    EXPECT_EQ(renderer_->LastStats().shadowMapDraws, 1) << "the cube moved";
    EXPECT_EQ(renderer_->LastStats().fixedShadowMapDraws, 0) << "the frame stood still";
    EXPECT_LE(worst(drawn, fresh()), kShadowRimSteps) << "after the cube moved";

    wall->model = glm::translate(glm::mat4(1.0f), glm::vec3(-0.6f, 0.0f, 0.0f)) * wall->model;
    drawn = Draw(f);
    EXPECT_EQ(renderer_->LastStats().fixedShadowMapDraws, 1) << "a wall moved";
    EXPECT_LE(worst(drawn, fresh()), kShadowRimSteps) << "after the wall moved";

    cube->model = glm::translate(cube->model, glm::vec3(0.0f, 0.0f, 0.4f));
    drawn = Draw(f);
    EXPECT_EQ(renderer_->LastStats().fixedShadowMapDraws, 0);
    EXPECT_LE(worst(drawn, fresh()), kShadowRimSteps) << "after the cube moved again";
}

// The sun's maps have about a texel for a pixel of the board: a narrower screen gets coarser
// maps, made anew when the width changes, and what the old maps held is not taken for theirs.
TEST_F(LookTest, TheSunsMapsFollowTheScreensWidth) {
    POLYX_LOOK_PREAMBLE();
    LookScene scene = MeshesOnly();
    RenderFrame& f = scene.frame;
    Draw(f);
    const int wide = renderer_->LastStats().shadowMapTexels;
    RenderFrame narrow = testing::BuildLookScene(Size() / 2).frame;
    narrow.ui.clear();
    Draw(narrow);
    EXPECT_EQ(renderer_->LastStats().fixedShadowMapDraws, 1);
    EXPECT_LT(renderer_->LastStats().shadowMapTexels, wide / 2);

    // Back to the full width, with a shape moved: the maps are drawn whole again, and the picture
    // is a fresh renderer's.
    f.meshes.back().model = glm::translate(f.meshes.back().model, glm::vec3(0.0f, 0.0f, 0.4f));
    const Image drawn = Draw(f);
    EXPECT_EQ(renderer_->LastStats().fixedShadowMapDraws, 1);
    EXPECT_EQ(renderer_->LastStats().shadowMapTexels, wide);
    Renderer other;
    other.Render(f);
    const Image whole = window_->ReadPixels();
    window_->Swap();
    ASSERT_EQ(drawn.rgba.size(), whole.rgba.size());
    int worst = 0;
    for (std::size_t i = 0; i < whole.rgba.size(); ++i) worst = std::max(worst, std::abs(drawn.rgba[i] - whole.rgba[i]));
    EXPECT_LE(worst, 1);
}

// While only shapes move, the board is copied from pictures kept of it, and only its parts the
// shapes' shadows reach are drawn. Whatever else the board's look depends on (the camera, the
// screen's size, the sun, the board and its material, the frame's shadows) makes them anew: each
// time the picture is a fresh renderer's.
TEST_F(LookTest, TheBoardsKeptPicturesFollowWhatTheBoardLooksLike) {
    POLYX_LOOK_PREAMBLE();
    LookScene scene = MeshesOnly();
    RenderFrame f = scene.frame;
    std::vector<Material> registered;  // given to this renderer and each fresh one
    auto fresh = [&] {
        Renderer other;
        for (const Material& m : registered) other.RegisterMaterial(m);
        other.Render(f);
        Image image = window_->ReadPixels();
        window_->Swap();
        return image;
    };
    auto worst = [](const Image& a, const Image& b) {
        int w = a.rgba.size() == b.rgba.size() ? 0 : 255;
        for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) w = std::max(w, std::abs(a.rgba[i] - b.rgba[i]));
        return w;
    };
    const auto shape = std::find_if(f.meshes.begin(), f.meshes.end(), [&](const MeshDraw& m) { return m.mesh == scene.shapes[2].kind; }) - f.meshes.begin();
    auto board = [&]() -> MeshDraw& { return *std::find_if(f.meshes.begin(), f.meshes.end(), [](const MeshDraw& m) { return m.mesh == "Plane"; }); };
    auto wall = [&]() -> MeshDraw& { return *std::find_if(f.meshes.begin(), f.meshes.end(), [](const MeshDraw& m) { return m.mesh == "Box"; }); };
    int step = 0;
    auto moveShape = [&] {
        glm::mat4& model = f.meshes[static_cast<std::size_t>(shape)].model;
        model = glm::translate(model, glm::vec3(0.0f, 0.0f, (++step % 2) ? 0.3f : -0.3f));
        return Draw(f);
    };

    const struct {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"first view", [] {}},
        {"the camera turned", [&] { f.camera.view = glm::rotate(f.camera.view, 0.03f, glm::vec3(0.0f, 1.0f, 0.0f)); }},
        {"a narrower screen", [&] {
             const RenderFrame narrow = testing::BuildLookScene(Size() - glm::ivec2(Size().x / 4, 0)).frame;
             f.target = narrow.target;
             f.camera = narrow.camera;
         }},
        {"the sun moved", [&] { f.light.direction = glm::vec3(-1.0f, -0.8f, 0.2f); }},
        {"the sky dimmed", [&] { f.light.ambient *= 0.6f; }},
        {"the board recoloured", [&] {
             Material m = *renderer_->FindMaterial(board().material);
             m.colour2 = glm::vec4(0.9f, 0.5f, 0.4f, 1.0f);
             registered.push_back(m);
             renderer_->RegisterMaterial(m);
         }},
        {"the board tinted", [&] { board().colour = glm::vec4(0.8f, 0.9f, 1.0f, 1.0f); }},
        {"the board grew", [&] { board().model = glm::scale(board().model, glm::vec3(1.05f, 1.0f, 1.05f)); }},
        {"a wall moved", [&] { wall().model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.3f)) * wall().model; }},
        // Inside the frame, so that the sun's view stays: only the fixed casters' map changes.
        {"a block stands on the board", [&] {
             f.meshes.push_back({"Box", glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.3f, 2.0f)), glm::vec3(1.5f, 0.6f, 0.4f)),
                                 "Frame", glm::vec4(1.0f), true});
         }},
        {"a shape's shadow on a wall", [&] {
             f.light.direction = glm::vec3(1.0f, -0.45f, 0.1f);
             f.meshes[static_cast<std::size_t>(shape)].model[3] = glm::vec4(4.2f, 0.5f, -3.5f, 1.0f);
         }},
        {"shadows off", [&] { f.light.shadows = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        Draw(f);
        EXPECT_EQ(renderer_->LastStats().boardFromPictures, 0) << "a view's first frame draws the board";
        const Image made = moveShape();
        EXPECT_EQ(renderer_->LastStats().boardPictureDraws, 1) << "its second makes the pictures";
        EXPECT_LE(worst(made, fresh()), kShadowRimSteps);
        const Image kept = moveShape();
        EXPECT_EQ(renderer_->LastStats().boardFromPictures, 1);
        EXPECT_EQ(renderer_->LastStats().boardPictureDraws, 0) << "the pictures still hold";
        EXPECT_LE(worst(kept, fresh()), kShadowRimSteps);
    }

    // A frame in which nothing moved makes them, so that the next launch finds them ready.
    f.light.shadows = true;
    f.camera.view = glm::rotate(f.camera.view, -0.03f, glm::vec3(0.0f, 1.0f, 0.0f));
    Draw(f);
    EXPECT_EQ(renderer_->LastStats().boardPictureDraws, 0);
    Draw(f);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 0);
    EXPECT_EQ(renderer_->LastStats().boardPictureDraws, 1);
    const Image moved = moveShape();
    EXPECT_EQ(renderer_->LastStats().boardFromPictures, 1);
    EXPECT_EQ(renderer_->LastStats().boardPictureDraws, 0);
    EXPECT_LE(worst(moved, fresh()), kShadowRimSteps);
}

// A frame whose 3D part did not change shows the kept picture of the scene under a UI drawn
// afresh; any change to the scene draws it again.
TEST_F(LookTest, TheSceneIsDrawnAgainOnlyWhenItChanged) {
    POLYX_LOOK_PREAMBLE();
    LookScene scene = testing::BuildLookScene(Size());
    RenderFrame& f = scene.frame;
    const Image first = Draw(f);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 1);
    const Image kept = Draw(f);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 0);
    EXPECT_EQ(first.rgba, kept.rgba);

    // The UI alone changed: drawn over the kept scene.
    ASSERT_FALSE(f.ui.empty());
    f.ui.front().colour = glm::vec4(0.9f, 0.1f, 0.1f, 1.0f);
    const Image recoloured = Draw(f);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 0);
    EXPECT_NE(recoloured.rgba, kept.rgba);

    // A shape that creeps by a hair (as one settling on the board does) keeps the picture...
    MeshDraw& shape = *std::find_if(f.meshes.begin(), f.meshes.end(),
                                    [&](const MeshDraw& m) { return m.mesh == scene.shapes[1].kind; });
    shape.model = glm::translate(shape.model, glm::vec3(1e-5f, 0.0f, 0.0f));
    Draw(f);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 0);
    // ...one that moves, a particle, or another sun draw it again.
    shape.model = glm::translate(shape.model, glm::vec3(0.2f, 0.0f, 0.0f));
    Draw(f);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 1);
    f.particles.push_back({glm::vec3(0.0f, 1.0f, 0.0f), 0.3f, glm::vec4(1.0f)});
    Draw(f);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 1);
    f.light.intensity *= 0.5f;
    Draw(f);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 1);

    // One shape moved: only the part of the screen it and its shadow touch is drawn again, and
    // the picture is the one a full drawing gives.
    const int all = Size().x * Size().y;
    Draw(f);
    shape.model = glm::translate(shape.model, glm::vec3(0.0f, 0.0f, 0.3f));
    const Image patched = Draw(f);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 1);
    EXPECT_GT(renderer_->LastStats().scenePixels, 0);
    EXPECT_LT(renderer_->LastStats().scenePixels, all / 4);
    Renderer fresh;
    fresh.Render(f);
    const Image whole = window_->ReadPixels();
    window_->Swap();
    EXPECT_EQ(fresh.LastStats().scenePixels, all);
    ASSERT_EQ(patched.rgba.size(), whole.rgba.size());
    int worst = 0;
    for (std::size_t i = 0; i < whole.rgba.size(); ++i) worst = std::max(worst, std::abs(patched.rgba[i] - whole.rgba[i]));
    EXPECT_LE(worst, kShadowRimSteps) << "the patched picture differs from a whole one";

    // Nothing in 3D (the splash): the sky is drawn straight under the UI.
    RenderFrame sky;
    sky.target = f.target;
    sky.camera = f.camera;
    const Image plain = Draw(sky);
    EXPECT_EQ(renderer_->LastStats().sceneDraws, 0);
    const glm::u8vec4 top = plain.At(Size().x / 2, Size().y - 2);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(top[c], sky.camera.clearColour[c] * 255.0f, 6.0f) << "channel " << c;
}

// The UI is kept as a picture while it stays the same: after its text, a colour, its scale or
// the framebuffer's size changed, a frame shows what a fresh renderer draws.
TEST_F(LookTest, TheKeptUiPictureFollowsTheUi) {
    POLYX_LOOK_PREAMBLE();
    LookScene scene = testing::BuildLookScene(Size());
    RenderFrame& f = scene.frame;
    auto text = std::find_if(f.ui.begin(), f.ui.end(), [](const UiDraw& d) { return d.kind == UiDraw::Text; });
    ASSERT_NE(text, f.ui.end());
    Draw(f);
    const Image kept = Draw(f);
    struct Change { const char* what; void (*apply)(RenderFrame&, UiDraw&); };
    const Change changes[] = {
        {"text", [](RenderFrame&, UiDraw& t) { t.text += "9", t.runs.clear(); }},
        {"colour", [](RenderFrame&, UiDraw& t) { t.colour = glm::vec4(0.9f, 0.1f, 0.1f, 1.0f); }},
        {"UI scale", [](RenderFrame& fr, UiDraw&) { fr.target.uiSize *= 0.75f; }},
        {"framebuffer size", [](RenderFrame& fr, UiDraw&) { fr.target.framebufferSize = fr.target.framebufferSize * 3 / 4; }},
    };
    Image before = kept;
    for (const Change& c : changes) {
        c.apply(f, *text);
        const Image changed = Draw(f);
        const Image again = Draw(f);
        Renderer fresh;
        fresh.Render(f);
        const Image whole = window_->ReadPixels();
        window_->Swap();
        ASSERT_EQ(changed.rgba.size(), whole.rgba.size());
        EXPECT_NE(changed.rgba, before.rgba) << c.what;
        int worst = 0;
        for (std::size_t i = 0; i < whole.rgba.size(); ++i)
            worst = std::max({worst, std::abs(changed.rgba[i] - whole.rgba[i]), std::abs(again.rgba[i] - whole.rgba[i])});
        EXPECT_LE(worst, 1) << "after the " << c.what << " changed";
        before = again;
    }
}

// Silhouettes and shadow rims come out smooth, not stair-stepped: the window's edge filter
// leaves far fewer hard steps between neighbouring pixels than a picture drawn without any
// smoothing, about as few as 4x multisampling, and keeps flat areas as they are.
TEST_F(LookTest, EdgesAreSmoothedAndFlatAreasKept) {
    POLYX_LOOK_PREAMBLE();
    LookScene scene = MeshesOnly();
    RenderFrame& f = scene.frame;
    auto drawWith = [&](bool filter, int samples) {
        RendererOptions options;
        options.edgeFilter = filter;
        options.msaaSamples = samples;
        Renderer renderer(options);
        renderer.Render(f);
        Image image = window_->ReadPixels();
        window_->Swap();
        return image;
    };
    // Neighbouring pixels (across and down) more than 0.6 apart in RGB: a smoothed edge spreads
    // such a jump over two or three pixels.
    auto hardSteps = [&](const Image& image) {
        int steps = 0;
        for (int y = 0; y + 1 < Size().y; ++y)
            for (int x = 0; x + 1 < Size().x; ++x) {
                const glm::vec3 c = Rgb(image.At(x, y));
                steps += glm::length(c - Rgb(image.At(x + 1, y))) > 0.6f;
                steps += glm::length(c - Rgb(image.At(x, y + 1))) > 0.6f;
            }
        return steps;
    };
    const Image filtered = drawWith(true, 0), stepped = drawWith(false, 0), multisampled = drawWith(false, 4);
    const int filteredSteps = hardSteps(filtered), steppedSteps = hardSteps(stepped), msaaSteps = hardSteps(multisampled);
    ASSERT_GT(steppedSteps, 500) << "the scene has no edges to look at";
    EXPECT_LT(filteredSteps, steppedSteps * 3 / 4) << "against " << steppedSteps << " unsmoothed";
    EXPECT_LT(filteredSteps, msaaSteps * 6 / 5) << "against " << msaaSteps << " with 4x multisampling";
    const glm::vec2 board(WorldToScreen(f.camera, glm::vec3(0.0f, 0.0f, 0.0f), glm::vec2(Size())));
    EXPECT_LT(glm::length(Patch(filtered, board) - Patch(stepped, board)), 0.02f) << "the board's middle is blurred";
}

TEST_F(LookTest, EffectsAndFloatingTextChangeThePicture) {
    POLYX_LOOK_PREAMBLE();
    const glm::ivec2 size = Size();
    LookScene scene = testing::BuildLookScene(size);
    RenderFrame& f = scene.frame;
    const Image with = Draw(f);
    auto changedAround = [&](const Image& other, glm::vec3 world, int radius) {
        const glm::vec3 at = WorldToScreen(f.camera, world, glm::vec2(size));
        int changed = 0;
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x)
                if (glm::length(Rgb(with.At(int(at.x) + x, int(at.y) + y)) - Rgb(other.At(int(at.x) + x, int(at.y) + y))) > 0.1f)
                    ++changed;
        return changed;
    };
    RenderFrame noText = f;
    noText.texts3D.clear();
    EXPECT_GT(changedAround(Draw(noText), scene.scorePosition, 30), 100) << "the floating score is not drawn";
    RenderFrame noBurst = f;
    noBurst.particles.clear();
    EXPECT_GT(changedAround(Draw(noBurst), glm::vec3(-1.5f, 0.9f, -1.0f), 50), 100) << "the particles are not drawn";
}

TEST_F(LookTest, UiCoordinatesScaleOntoTheFramebuffer) {
    POLYX_LOOK_PREAMBLE();
    // A high-DPI screen: UI laid out in half the pixels, drawn over the whole framebuffer.
    const glm::ivec2 size = Size();
    RenderFrame f;
    f.target.framebufferSize = size;
    f.target.uiSize = glm::vec2(size) * 0.5f;
    f.camera.gradientBackground = false;
    f.camera.clearColour = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    UiDraw square;
    square.kind = UiDraw::Panel;
    square.rect = glm::vec4(50.0f, 100.0f, 40.0f, 40.0f);
    square.colour = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    f.ui.push_back(square);
    const Image image = Draw(f);
    EXPECT_GT(image.At(140, 240).r, 240) << "inside the square, in framebuffer pixels";
    EXPECT_LT(image.At(70, 120).r, 20) << "where the square would be without scaling";
    EXPECT_LT(image.At(190, 290).r, 20) << "just past the scaled square";
}

}  // namespace
}  // namespace polyx

namespace polyx {
namespace {

TEST_F(LookTest, MaterialsAreFoundByNameAndReplaceable) {
    POLYX_LOOK_PREAMBLE();
    for (const std::string& name : Renderer::BuiltInMaterialNames()) EXPECT_NE(renderer_->FindMaterial(name), nullptr) << name;
    EXPECT_EQ(renderer_->FindMaterial("CheckerClassic")->kind, Material::Checker);
    EXPECT_EQ(renderer_->FindMaterial("Nope"), nullptr);

    // A plane filling the view shows its material's colour; re-registering the name changes it.
    RenderFrame f;
    f.target.framebufferSize = Size();
    f.target.uiSize = glm::vec2(Size());
    f.camera = MakeLookAtCamera({0, 5, 0.01f}, {0, 0, 0}, 60.0f, glm::vec2(Size()));
    f.light.shadows = false;
    f.meshes.push_back({"Plane", glm::scale(glm::mat4(1.0f), glm::vec3(40, 1, 40)), "Paint", glm::vec4(1.0f), false});
    Material paint;
    paint.name = "Paint";
    paint.colour = glm::vec4(0.8f, 0.1f, 0.1f, 1.0f);
    paint.specular = 0.0f;
    renderer_->RegisterMaterial(paint);
    const glm::vec2 centre = glm::vec2(Size()) * 0.5f;
    const glm::vec3 red = Patch(Draw(f), centre);
    paint.colour = glm::vec4(0.1f, 0.1f, 0.8f, 1.0f);
    renderer_->RegisterMaterial(paint);
    const glm::vec3 blue = Patch(Draw(f), centre);
    EXPECT_GT(red.r, red.b + 0.3f);
    EXPECT_GT(blue.b, blue.r + 0.3f);
    EXPECT_EQ(renderer_->FindMaterial("Paint")->colour, paint.colour);
    // Unknown material: plain, tinted by the draw's colour.
    f.meshes[0].material = "NoSuchMaterial";
    f.meshes[0].colour = glm::vec4(0.1f, 0.7f, 0.1f, 1.0f);
    const glm::vec3 green = Patch(Draw(f), centre);
    EXPECT_GT(green.g, green.r + 0.3f);
    // A minimised window (no pixels) is not an error.
    f.target.framebufferSize = glm::ivec2(0);
    renderer_->Render(f);
    EXPECT_EQ(renderer_->LastStats().drawCalls, 0);
}

TEST_F(LookTest, WindowReactsToF11AndPassesEventsOn) {
    POLYX_LOOK_PREAMBLE();
    EXPECT_EQ(window_->Size(), glm::ivec2(540, 960));
    EXPECT_GE(window_->PixelScale(), 1.0f);
    EXPECT_NE(window_->GlDescription().find("OpenGL ES 3"), std::string::npos) << window_->GlDescription();

    SDL_Event ignored;
    while (window_->PollEvent(ignored)) {}
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&f11);
    const bool before = window_->IsFullscreen();
    SDL_Event got{};
    bool sawF11 = false;
    while (window_->PollEvent(got)) sawF11 |= got.type == SDL_KEYDOWN && got.key.keysym.sym == SDLK_F11;
    EXPECT_TRUE(sawF11) << "the event still reaches the app";
    EXPECT_NE(window_->IsFullscreen(), before);
    window_->ToggleFullscreen();
    EXPECT_EQ(window_->IsFullscreen(), before);

    window_->StartTextInput(glm::ivec4(10, 10, 200, 40));
    EXPECT_TRUE(window_->TextInputActive());
    window_->StopTextInput();
    EXPECT_FALSE(window_->TextInputActive());
}

}  // namespace
}  // namespace polyx
