/*
 * Builds one fixed frame that exercises meshes, lines, particles, 3D text and UI together, using
 * constants and the given size alone, so equal sizes give equal frames. World content is placed in
 * board units and does not depend on the size, while the UI is laid out from the screen's width
 * and height. Positions, rects and colours that a test may want to probe are stored beside the
 * frame as they are used, so the two must be changed together.
 */
#include "render/look_scene.h"

#include "platform/render/camera_math.h"
#include "platform/render/palette.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace polyx::testing {

LookScene BuildLookScene(glm::ivec2 size) {
    LookScene s;
    RenderFrame& f = s.frame;
    f.target.framebufferSize = size;
    f.target.uiSize = glm::vec2(size);
    f.camera = MakeBoardCamera(glm::vec2(size));

    // Board 10 x 14 and its frame walls.
    f.meshes.push_back({"Plane", glm::scale(glm::mat4(1.0f), glm::vec3(10.0f, 1.0f, 14.0f)), "CheckerBlue", glm::vec4(1.0f), false});
    const float wallH = 0.6f, wallT = 0.4f;
    // Takes the wall's centre and full extents. The scale is applied before the translation, so it
    // does not move the centre.
    auto wall = [&](glm::vec3 centre, glm::vec3 scale) {
        f.meshes.push_back({"Box", glm::scale(glm::translate(glm::mat4(1.0f), centre), scale), "Frame", glm::vec4(1.0f), true});
    };
    // The end walls are 10.8 long and fill the corners; the side walls are 14 long and fit between
    // them without overlapping. Half a thickness outwards puts the inner faces exactly on the
    // board's border, for example centre z = -7.2 and inner face z = -7.
    wall({0.0f, wallH * 0.5f, -7.0f - wallT * 0.5f}, {10.0f + 2 * wallT, wallH, wallT});
    wall({0.0f, wallH * 0.5f, 7.0f + wallT * 0.5f}, {10.0f + 2 * wallT, wallH, wallT});
    wall({-5.0f - wallT * 0.5f, wallH * 0.5f, 0.0f}, {wallT, wallH, 14.0f});
    wall({5.0f + wallT * 0.5f, wallH * 0.5f, 0.0f}, {wallT, wallH, 14.0f});

    // Names and positions are paired by index, and the name also forms the material name, as in
    // "ShapeCube".
    const char* kinds[6] = {"Cube", "Cone", "Sphere", "Cylinder", "Capsule", "Diamond"};
    const glm::vec3 at[6] = {{-3.0f, 0.5f, -3.5f}, {0.0f, 0.5f, -3.5f}, {3.0f, 0.5f, -3.5f},
                             {-3.0f, 0.5f, 1.5f},  {0.0f, 0.5f, 1.5f},  {3.0f, 0.5f, 1.5f}};
    for (int i = 0; i < 6; ++i) {
        s.shapes.push_back({kinds[i], at[i]});
        glm::mat4 model = glm::translate(glm::mat4(1.0f), at[i]);
        // Only the cube is turned, about the vertical axis through its own centre, so its recorded
        // position still holds.
        if (i == 0) model = glm::rotate(model, glm::radians(25.0f), glm::vec3(0, 1, 0));
        f.meshes.push_back({kinds[i], model, std::string("Shape") + kinds[i], glm::vec4(1.0f), true});
    }
    // Readiness marker around the sphere.
    f.meshes.push_back({"Marker", glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 0.03f, -3.5f)), glm::vec3(1.5f)),
                        "Default", glm::vec4(1.0f, 1.0f, 1.0f, 0.9f), false});

    // Aim line from the cylinder, yellow to red.
    f.lines.push_back({at[3], at[3] + glm::vec3(1.2f, 0.0f, 3.2f), {1.0f, 0.92f, 0.016f, 1.0f}, {1.0f, 0.3f, 0.0f, 1.0f}, 0.18f});
    // A removal burst between the top shapes.
    for (int i = 0; i < 14; ++i) {
        // Dividing by 14 stops one step short of a full turn, so the first and last particles do
        // not coincide. The ring has radius 0.7, and its height waves three times between 0.6 and
        // 1.2.
        const float a = 6.2831853f * i / 14.0f;
        f.particles.push_back({glm::vec3(-1.5f + 0.7f * std::cos(a), 0.9f + 0.3f * std::sin(3 * a), -1.0f + 0.7f * std::sin(a)),
                               0.28f, glm::vec4(palette::Cone.r, palette::Cone.g, palette::Cone.b, 0.85f)});
    }
    s.scorePosition = glm::vec3(1.5f, 1.6f, -1.2f);
    f.texts3D.push_back({"+120", glm::translate(glm::mat4(1.0f), s.scorePosition), 0.8f, glm::vec4(1.0f),
                         glm::vec4(0.1f, 0.2f, 0.35f, 0.7f), true});

    // UI: a top panel with a two-size title, a row of buttons at the bottom.
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    s.panelColour = glm::vec4(1.0f, 1.0f, 1.0f, 0.92f);
    // UI y grows upwards: at height 960 the panel spans 810 to 940, leaving 20 pixels above it.
    s.panelRect = glm::vec4(20.0f, h - 150.0f, w - 40.0f, 130.0f);
    UiDraw panel;
    panel.kind = UiDraw::Panel;
    panel.rect = s.panelRect;
    panel.colour = s.panelColour;
    panel.cornerRadius = 28.0f;
    panel.shadow = 12.0f;
    // The panel goes in first so that the title and icons draw over it; the hidden-scene test also
    // takes the first UI entry for its overlay.
    f.ui.push_back(panel);

    // The icons reach 18 + 64 = 82 pixels in from either side, so an inset of 90 keeps the text 8
    // pixels clear. The title's width is the screen's less 220, so narrower screens make it
    // negative.
    s.titleRect = glm::vec4(s.panelRect.x + 90.0f, s.panelRect.y + 10.0f, s.panelRect.z - 180.0f, s.panelRect.w - 20.0f);
    UiDraw title;
    title.kind = UiDraw::Text;
    title.rect = s.titleRect;
    title.colour = glm::vec4(0.20f, 0.27f, 0.40f, 1.0f);
    // The line break belongs to the first run, which puts the smaller run on a line of its own.
    title.runs = {{"LEVEL 12\n", 44.0f}, {"HISCORE: 1250", 24.0f}};
    f.ui.push_back(title);

    UiDraw icon;
    icon.kind = UiDraw::Image;
    icon.sprite = "pause";
    // An offset of 33 centres the 64-pixel icon in the panel's height of 130.
    icon.rect = glm::vec4(s.panelRect.x + 18.0f, s.panelRect.y + 33.0f, 64.0f, 64.0f);
    icon.colour = glm::vec4(0.20f, 0.27f, 0.40f, 1.0f);
    f.ui.push_back(icon);
    UiDraw trophy;
    trophy.kind = UiDraw::Image;
    trophy.sprite = "trophy";
    trophy.rect = glm::vec4(s.panelRect.x + s.panelRect.z - 82.0f, s.panelRect.y + 33.0f, 64.0f, 64.0f);
    f.ui.push_back(trophy);

    s.buttonColour = glm::vec4(0.35f, 0.78f, 0.45f, 1.0f);
    // Two margins and two gaps of 20 pixels make up the 80. At width 540 a button is about 153.3
    // wide, and the third runs from 366.7 to 520.
    const float bw = (w - 80.0f) / 3.0f, bh = 84.0f, by = 40.0f;
    s.buttonRect = glm::vec4(20.0f, by, bw, bh);
    s.pressedRect = glm::vec4(40.0f + bw, by, bw, bh);
    s.disabledRect = glm::vec4(60.0f + 2 * bw, by, bw, bh);
    // All three buttons get the same base colour, so a difference in their fill comes from the
    // pressed and disabled flags.
    auto button = [&](glm::vec4 rect, const char* label, const char* sprite, bool pressed, bool disabled) {
        UiDraw b;
        b.kind = UiDraw::Button;
        b.rect = rect;
        b.colour = s.buttonColour;
        b.cornerRadius = 24.0f;
        b.text = label;
        b.sprite = sprite;
        b.fontSize = 30.0f;
        b.shadow = 8.0f;
        b.pressed = pressed;
        b.disabled = disabled;
        f.ui.push_back(b);
    };
    button(s.buttonRect, "PLAY", "", false, false);
    button(s.pressedRect, "", "restart", true, false);
    button(s.disabledRect, "", "next", false, true);
    return s;
}

}  // namespace polyx::testing
