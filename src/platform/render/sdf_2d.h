#pragma once
// Signed distance functions of flat shapes, used to draw the game's icons in code. Negative
// inside, positive outside, in the units of the point (icon space runs from -1 to 1, y up).

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace polyx::sdf {

inline float Circle(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

/// Box of half extents `half` around `centre`, corners rounded by `radius` (<= the smaller half).
inline float Box(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius = 0.0f) {
    const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

/// Stroke from a to b with round ends, half thickness `radius`.
inline float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

/// Any simple polygon (either winding).
inline float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

/// Ring of radius `radius` and half thickness `halfWidth`.
inline float Ring(glm::vec2 p, glm::vec2 centre, float radius, float halfWidth) {
    return std::abs(glm::length(p - centre) - radius) - halfWidth;
}

/// Ring limited to the angles [from, to] (radians, anticlockwise from +x), with round ends.
inline float Arc(glm::vec2 p, glm::vec2 centre, float radius, float halfWidth, float from, float to) {
    const glm::vec2 q = p - centre;
    float a = std::atan2(q.y, q.x);
    const float twoPi = 6.28318530718f;
    while (a < from) a += twoPi;
    while (a > from + twoPi) a -= twoPi;
    if (a <= to) return std::abs(glm::length(q) - radius) - halfWidth;
    const glm::vec2 e0 = centre + radius * glm::vec2(std::cos(from), std::sin(from));
    const glm::vec2 e1 = centre + radius * glm::vec2(std::cos(to), std::sin(to));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}

/// Ellipse with semi-axes `radii` (an approximation good enough for drawing).
inline float Ellipse(glm::vec2 p, glm::vec2 centre, glm::vec2 radii) {
    const glm::vec2 q = (p - centre) / radii;
    const float k = glm::length(q);
    if (k == 0.0f) return -std::min(radii.x, radii.y);
    const float g = glm::length(q / radii);
    return k * (k - 1.0f) / g;
}

inline float Union(float a, float b) { return std::min(a, b); }
inline float Subtract(float a, float cut) { return std::max(a, -cut); }
inline float Intersect(float a, float b) { return std::max(a, b); }

}  // namespace polyx::sdf
