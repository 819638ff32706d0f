/*
 * Fits an orthographic light box to the meshes in one pass over their box corners, measured in
 * light space. Casters bound the sides and the near end, while every mesh can push back the far
 * end. Without a caster the bounds stay inverted, so the function returns before using them.
 */
#include "platform/render/light_space.h"

#include "platform/render/procedural_meshes.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace polyx {

glm::mat4 FitLightViewProjection(const std::vector<MeshDraw>& meshes, glm::vec3 direction, int mapSize,
                                 float& texelWorldSize) {
    texelWorldSize = 0.0f;
    const glm::vec3 d = glm::normalize(direction);
    // lookAt needs an up vector that is not parallel to d, so a nearly vertical sun takes -z
    // instead.
    const glm::vec3 up = std::abs(d.y) > 0.99f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), d, up);
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    float farthest = std::numeric_limits<float>::max();  // lowest light-space z of any mesh
    bool anyCaster = false;
    for (const MeshDraw& m : meshes) {
        const bool caster = m.castShadow && m.colour.a >= 0.5f;
        anyCaster = anyCaster || caster;
        const glm::mat4 toLight = view * m.model;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 p = MeshBoxCorner(corner);
            const glm::vec3 q(toLight * glm::vec4(p, 1.0f));
            farthest = std::min(farthest, q.z);
            if (!caster) continue;
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
    }
    if (!anyCaster) return glm::mat4(1.0f);
    lo.z = farthest;
    const float margin = 0.25f;
    lo -= glm::vec3(margin);
    hi += glm::vec3(margin);
    // The longer side decides: 8 by 6 units in a 1024 map give 8 / 1024, about 0.0078.
    texelWorldSize = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(std::max(mapSize, 1));
    // Eye space looks down -z: near and far are the negated z bounds.
    const glm::mat4 projection = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z, -lo.z);
    return projection * view;
}

}  // namespace polyx
