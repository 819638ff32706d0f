#pragma once

// Rays from the camera through a point of the screen, for picking what a finger touches.

#include <glm/glm.hpp>

namespace polyx {

/// A half-line in world space.
struct Ray {
    glm::vec3 origin{0.0f};                   ///< start point
    glm::vec3 direction{0.0f, 0.0f, -1.0f};   ///< unit length
};

/// The ray from the camera through `pixel` (pixels, origin at the lower-left corner, x to the
/// right, y up) of a screen of `screenSize` pixels, seen with the given view and projection
/// matrices (OpenGL clip space, depth -1..1). The ray starts on the near plane (a screen point
/// at depth 0) and points away from the camera. Works for perspective (also with an infinite
/// far plane) and orthographic projections. Throws std::invalid_argument for a screen size that
/// is not positive or matrices that cannot be inverted.
Ray ScreenPointToRay(glm::vec2 pixel, glm::ivec2 screenSize, const glm::mat4& view,
                     const glm::mat4& projection);

}  // namespace polyx
