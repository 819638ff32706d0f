#pragma once
// The sun's view for shadow mapping: an orthographic box around the shadow casters.

#include "platform/render/render_frame.h"

namespace polyx {

/// View-projection of the sun travelling along `direction` (non-zero) whose side encloses the
/// unit boxes [-0.5, 0.5]^3 of the casters in `meshes` (castShadow, alpha >= 0.5), with a small
/// margin, and whose depth reaches from the casters to the farthest mesh, so every receiver
/// behind a caster can be shadowed. Only the casters set the map's side: a wide floor under the
/// board that casts nothing must not spread the map's texels over it (coarse texels draw the
/// walls' shadows as saw-teeth). Identity when nothing casts. `texelWorldSize` receives the
/// world size of one texel of a `mapSize` shadow map.
glm::mat4 FitLightViewProjection(const std::vector<MeshDraw>& meshes, glm::vec3 direction, int mapSize,
                                 float& texelWorldSize);

}  // namespace polyx
