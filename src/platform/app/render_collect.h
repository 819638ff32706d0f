#pragma once
// Turns the live scene into the renderer's plain draw list, once per drawn frame.
#include "platform/render/render_frame.h"

namespace polyx {

class World;

/// Fills `out` from the world's camera, light, meshes, lines, 3D texts, particles and UI.
/// `screen` is the drawable size in pixels; the UI is laid out in those pixels.
void CollectRenderFrame(World& world, glm::ivec2 screen, RenderFrame& out);

}  // namespace polyx
