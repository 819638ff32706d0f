#pragma once
// The scene of the look tests: the board with its frame, one shape of each kind, an aim line,
// a particle burst, a floating score, and a UI panel with text and buttons.

#include "platform/render/render_frame.h"

#include <string>
#include <vector>

namespace polyx::testing {

struct LookShape {
    std::string kind;    // mesh name
    glm::vec3 position;  // centre, world space
};

struct LookScene {
    RenderFrame frame;
    std::vector<LookShape> shapes;       // one per kind, in palette order
    glm::vec4 panelRect{0.0f};           // UI pixels
    glm::vec4 panelColour{0.0f};
    glm::vec4 titleRect{0.0f};           // the text inside the panel
    glm::vec4 buttonRect{0.0f};          // the normal button
    glm::vec4 buttonColour{0.0f};
    glm::vec4 pressedRect{0.0f};         // same colour, pressed
    glm::vec4 disabledRect{0.0f};        // same colour, disabled
    glm::vec3 scorePosition{0.0f};       // the floating 3D text
};

/// The look scene for a screen of `size` pixels, UI pixels = framebuffer pixels.
LookScene BuildLookScene(glm::ivec2 size);

}  // namespace polyx::testing
