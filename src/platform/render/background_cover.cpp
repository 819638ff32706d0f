#include "platform/render/background_cover.h"

#include <algorithm>
#include <cmath>

namespace polyx {
namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

std::vector<glm::vec2> CoverOutside(const std::array<glm::vec2, 4>& outline, glm::vec2 screen, float inset) {
    std::array<glm::vec2, 4> v = outline;
    float area = 0.0f;
    for (int i = 0; i < 4; ++i) area += Cross(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>((i + 1) % 4)]);
    if (area < 0.0f) std::reverse(v.begin(), v.end());  // counter-clockwise from here on
    // Each edge's outward normal; a turn the wrong way (or an edge of no length) is no convex quad.
    std::array<glm::vec2, 4> normal{};
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec2 d = v[(i + 1) % 4] - v[i];
        const float length = glm::length(d);
        if (!(length > 1.0f)) return {};
        normal[i] = glm::vec2(d.y, -d.x) / length;
    }
    for (std::size_t i = 0; i < 4; ++i)
        if (Cross(v[(i + 1) % 4] - v[i], v[(i + 2) % 4] - v[(i + 1) % 4]) <= 0.0f) return {};
    // Pulled in: each corner moves to where its two edges, each moved inwards by `inset`, meet.
    std::array<glm::vec2, 4> in{};
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec2 before = normal[(i + 3) % 4], after = normal[i];
        const float c = 1.0f + glm::dot(before, after);  // 1 + cos of the turn: > 0 for any convex corner
        if (!(c > 1e-3f)) return {};
        in[i] = v[i] - inset * (before + after) / c;
    }
    // Too thin to leave a hole once pulled in (the inset turned the quad inside out)?
    for (std::size_t i = 0; i < 4; ++i)
        if (Cross(in[(i + 1) % 4] - in[i], in[(i + 2) % 4] - in[(i + 1) % 4]) <= 0.0f ||
            glm::dot(in[(i + 1) % 4] - in[i], v[(i + 1) % 4] - v[i]) <= 0.0f)
            return {};
    // Far enough that every triangle's far side lies off any screen of this size, near enough
    // for floats to keep the pixels along the rim exact.
    const float far = 8.0f * (screen.x + screen.y + std::abs(v[0].x) + std::abs(v[0].y));
    std::vector<glm::vec2> out;
    out.reserve(4 * 12);
    auto triangle = [&out](glm::vec2 a, glm::vec2 b, glm::vec2 c) { out.insert(out.end(), {a, b, c}); };
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec2 a = in[i], b = in[(i + 1) % 4], n = normal[i];
        // The band beyond this edge.
        triangle(a, b, b + far * n);
        triangle(a, b + far * n, a + far * n);
        // The wedge beyond the corner at b, between this edge's normal and the next's, in two
        // halves so that neither half's far side cuts into the wedge near the corner.
        const glm::vec2 next = normal[(i + 1) % 4], middle = glm::normalize(n + next);
        triangle(b, b + far * n, b + far * middle);
        triangle(b, b + far * middle, b + far * next);
    }
    return out;
}

}  // namespace polyx
