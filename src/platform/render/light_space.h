#pragma once
// The sun's view for shadow mapping: an orthographic box around everything drawn.

#include "platform/render/render_frame.h"

namespace polyx {

/// View-projection of the sun travelling along `direction` (non-zero) that encloses the unit
/// boxes [-0.5, 0.5]^3 of every mesh in `meshes`, with a small margin. Identity when there are no
/// meshes. `texelWorldSize` receives the world size of one texel of a `mapSize` shadow map.
glm::mat4 FitLightViewProjection(const std::vector<MeshDraw>& meshes, glm::vec3 direction, int mapSize,
                                 float& texelWorldSize);

}  // namespace polyx
