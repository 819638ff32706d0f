#include "platform/physics/camera_ray.h"

#include <cmath>
#include <stdexcept>

namespace polyx {
namespace {

// The world point at normalised device coordinates (x, y, depth).
glm::vec3 Unproject(const glm::mat4& clipToWorld, glm::vec2 ndc, float depth) {
    const glm::vec4 p = clipToWorld * glm::vec4(ndc, depth, 1.0f);
    if (!(std::abs(p.w) > 1e-12f))
        throw std::invalid_argument("ScreenPointToRay: camera matrices cannot be inverted");
    return glm::vec3(p) / p.w;
}

}  // namespace

Ray ScreenPointToRay(glm::vec2 pixel, glm::ivec2 screenSize, const glm::mat4& view,
                     const glm::mat4& projection) {
    if (screenSize.x <= 0 || screenSize.y <= 0)
        throw std::invalid_argument("ScreenPointToRay: screen size must be positive");
    const glm::vec2 ndc = 2.0f * pixel / glm::vec2(screenSize) - 1.0f;
    const glm::mat4 clipToWorld = glm::inverse(projection * view);
    const glm::vec3 nearPoint = Unproject(clipToWorld, ndc, -1.0f);
    // Depth 0 rather than the far plane: an infinite far plane has no finite far point.
    const glm::vec3 midPoint = Unproject(clipToWorld, ndc, 0.0f);
    const glm::vec3 along = midPoint - nearPoint;
    const float length = glm::length(along);
    if (!(length > 0.0f) || !std::isfinite(length))
        throw std::invalid_argument("ScreenPointToRay: camera matrices cannot be inverted");
    return {nearPoint, along / length};
}

}  // namespace polyx
