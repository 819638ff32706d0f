#pragma once

// Small scenes for the physics tests: a floor, boxes, and stepping at the engine's fixed rate.

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/physics/physics_world.h"

namespace polyx::test {

inline constexpr float kStep = 1.0f / 60.0f;
inline const glm::quat kNoTurn(1.0f, 0.0f, 0.0f, 0.0f);

inline ColliderDesc BoxCollider(glm::vec3 size, std::uint64_t user = 0,
                                glm::vec3 localPosition = glm::vec3(0.0f)) {
    ColliderDesc c;
    c.kind = ColliderKind::Box;
    c.size = size;
    c.user = user;
    c.localPosition = localPosition;
    return c;
}

inline ColliderDesc SphereCollider(float radius, std::uint64_t user = 0) {
    ColliderDesc c;
    c.kind = ColliderKind::Sphere;
    c.size = glm::vec3(radius, 0.0f, 0.0f);
    c.user = user;
    return c;
}

inline ColliderDesc Shape(ColliderKind kind, glm::vec3 size) {
    ColliderDesc c;
    c.kind = kind;
    c.size = size;
    return c;
}

/// A hull of a six-sided prism standing on the y axis, with one inner point to be dropped.
inline ColliderDesc HexagonalPrism(float radius, float height) {
    ColliderDesc c;
    c.kind = ColliderKind::ConvexHull;
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 3.0f;
        c.points.push_back({radius * std::cos(a), -0.5f * height, radius * std::sin(a)});
        c.points.push_back({radius * std::cos(a), 0.5f * height, radius * std::sin(a)});
    }
    c.points.push_back({0.0f, 0.0f, 0.0f});
    return c;
}

/// Each kind at about one unit across, like the shapes on the board.
inline ColliderDesc UnitShape(ColliderKind kind) {
    switch (kind) {
        case ColliderKind::Box: return Shape(kind, glm::vec3(1.0f));
        case ColliderKind::Sphere: return Shape(kind, {0.5f, 0.0f, 0.0f});
        case ColliderKind::Capsule: return Shape(kind, {0.4f, 1.0f, 0.0f});
        case ColliderKind::Cylinder: return Shape(kind, {0.5f, 1.0f, 0.0f});
        case ColliderKind::Cone: return Shape(kind, {0.5f, 1.0f, 0.0f});
        case ColliderKind::ConvexHull: return HexagonalPrism(0.5f, 1.0f);
    }
    return Shape(ColliderKind::Box, glm::vec3(1.0f));
}

inline BodyDesc StaticAt(glm::vec3 position, std::uint64_t user = 0) {
    BodyDesc b;
    b.mass = 0.0f;
    b.position = position;
    b.user = user;
    return b;
}

inline BodyDesc DynamicAt(glm::vec3 position, std::uint64_t user = 0, float mass = 1.0f) {
    BodyDesc b;
    b.mass = mass;
    b.position = position;
    b.user = user;
    return b;
}

/// A static 40 x 1 x 40 slab whose top face is the plane y = 0.
inline BodyId AddFloor(PhysicsWorld& world, std::uint64_t user = 1, std::uint64_t colliderUser = 10) {
    return world.CreateBody(StaticAt({0.0f, -0.5f, 0.0f}, user),
                            {BoxCollider({40.0f, 1.0f, 40.0f}, colliderUser)});
}

/// A dynamic unit cube with its centre at `position`.
inline BodyId AddCube(PhysicsWorld& world, glm::vec3 position, std::uint64_t user = 2,
                      std::uint64_t colliderUser = 20) {
    return world.CreateBody(DynamicAt(position, user), {BoxCollider(glm::vec3(1.0f), colliderUser)});
}

inline int StepsFor(float seconds) { return static_cast<int>(std::lround(seconds / kStep)); }

/// Steps for `seconds` and returns every contact begin seen on the way, in order.
inline std::vector<ContactBegin> Simulate(PhysicsWorld& world, float seconds) {
    std::vector<ContactBegin> seen;
    for (int i = 0; i < StepsFor(seconds); ++i) {
        world.Step(kStep);
        seen.insert(seen.end(), world.ContactBegins().begin(), world.ContactBegins().end());
    }
    return seen;
}

}  // namespace polyx::test
