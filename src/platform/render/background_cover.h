#pragma once
// Where the sky gradient behind the board must be drawn. The board hides most of the screen and
// is drawn over the gradient anyway, and a software driver pays for every pixel shaded, so the
// gradient is drawn only outside the board's outline on screen. CPU only.

#include <glm/glm.hpp>

#include <array>
#include <vector>

namespace polyx {

/// Triangles (three corners each, in pixels) that cover every pixel of the plane outside the convex
/// quad `outline` (pixels, either winding) pulled in by `inset` pixels, so the pixels along its
/// rim are covered from both sides. Far corners lie well beyond a screen of `screen` pixels, for
/// the rasteriser to clip. Empty when the quad is too thin or not convex to leave a hole: then
/// the whole screen is the gradient's.
std::vector<glm::vec2> CoverOutside(const std::array<glm::vec2, 4>& outline, glm::vec2 screen, float inset);

}  // namespace polyx
