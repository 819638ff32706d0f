// One fixed physics step of the play field: the 10 x 14 board inside its four walls, crowded
// with shapes of all six kinds, stirred once a second so that they never all fall asleep.

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/physics/physics_world.h"

namespace polyx {
namespace {

// Builds a fixed scene outside the timed loop, then times one world step per iteration. The bodies
// are never put back, so each iteration starts from the state the previous one left. Every 60th
// step also includes the velocity changes that keep the shapes moving, so their cost is part of
// the measured time.
constexpr float kStep = 1.0f / 60.0f;
constexpr int kStepsBetweenStirs = 60;

ColliderDesc Shape(ColliderKind kind, glm::vec3 size) {
    ColliderDesc c;
    c.kind = kind;
    c.size = size;
    c.friction = 0.6f;
    c.rollingFriction = 0.05f;
    return c;
}

// The six kinds, about one unit across; the hull is an eight-sided double pyramid cut flat.
ColliderDesc ShapeOfKind(int index) {
    switch (index % 6) {
        case 0: return Shape(ColliderKind::Box, glm::vec3(0.9f));
        case 1: return Shape(ColliderKind::Sphere, {0.5f, 0.0f, 0.0f});
        case 2: return Shape(ColliderKind::Capsule, {0.35f, 1.0f, 0.0f});
        case 3: return Shape(ColliderKind::Cylinder, {0.45f, 0.9f, 0.0f});
        case 4: return Shape(ColliderKind::Cone, {0.5f, 1.0f, 0.0f});
        // Remainder 5. Two rings of eight points, 45 degrees apart, and one tip below give 17
        // points: radius 0.5 at y 0.1, radius 0.2 at y 0.4.
        default: {
            ColliderDesc hull = Shape(ColliderKind::ConvexHull, glm::vec3(1.0f));
            for (int i = 0; i < 8; ++i) {
                const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
                hull.points.push_back({0.5f * std::cos(a), 0.1f, 0.5f * std::sin(a)});
                hull.points.push_back({0.2f * std::cos(a), 0.4f, 0.2f * std::sin(a)});
            }
            hull.points.push_back({0.0f, -0.5f, 0.0f});
            return hull;
        }
    }
}

// The ids from CreateBody are dropped here, so the board and walls are neither stirred nor counted
// as awake.
void BuildBoard(PhysicsWorld& world) {
    BodyDesc board;
    board.mass = 0.0f;
    ColliderDesc surface = Shape(ColliderKind::Box, {10.0f, 1.0f, 14.0f});
    // Half the thickness down, which puts the top face at y = 0.
    surface.localPosition = {0.0f, -0.5f, 0.0f};
    world.CreateBody(board, {surface});

    BodyDesc frame;
    frame.kinematic = true;
    std::vector<ColliderDesc> walls;
    for (const float side : {-1.0f, 1.0f}) {
        ColliderDesc alongZ = Shape(ColliderKind::Box, {0.5f, 2.0f, 15.0f});
        // Centre 5.25 less half of the 0.5 thickness puts the inner face at x = 5, the board's
        // edge; likewise 7.25 gives z = 7. The lengths 15 and 11 make the walls overlap at the
        // corners.
        alongZ.localPosition = {side * 5.25f, 1.0f, 0.0f};
        ColliderDesc alongX = Shape(ColliderKind::Box, {11.0f, 2.0f, 0.5f});
        alongX.localPosition = {0.0f, 1.0f, side * 7.25f};
        walls.push_back(alongZ);
        walls.push_back(alongX);
    }
    world.CreateBody(frame, walls);
}

void StepCrowdedBoard(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PhysicsWorld world;
    BuildBoard(world);
    std::vector<BodyId> shapes;
    for (int i = 0; i < count; ++i) {
        // Sixty shapes fill a layer. Shape 67 gets column 1, row 1, layer 1, so it starts at
        // (-2.25, 1.8, -4.9). Kind and column both come from i % 6, so each column holds a single
        // kind.
        const int column = i % 6;
        const int row = (i / 6) % 10;
        const int layer = i / 60;
        BodyDesc desc;
        desc.position = {-3.75f + 1.5f * static_cast<float>(column), 0.6f + 1.2f * static_cast<float>(layer),
                         -6.3f + 1.4f * static_cast<float>(row)};
        desc.linearDamping = 0.1f;
        desc.angularDamping = 0.2f;
        desc.continuousCollision = true;
        shapes.push_back(world.CreateBody(desc, {ShapeOfKind(i)}));
    }

    // The constant seed repeats the same pushes in every run, which keeps timings comparable.
    std::mt19937 random(20240601u);
    std::uniform_real_distribution<float> sideways(-4.0f, 4.0f);
    std::uniform_real_distribution<float> upward(0.0f, 2.0f);
    long steps = 0;
    for (auto _ : state) {
        // True at step 0 too, so the first timed step already has moving shapes.
        if (steps % kStepsBetweenStirs == 0)
            for (const BodyId id : shapes)
                world.AddVelocityChange(id, {sideways(random), upward(random), sideways(random)});
        world.Step(kStep);
        ++steps;
    }
    int awake = 0;
    // Counted after the last step; a low figure means the run ended with most shapes asleep, which
    // makes steps cheaper.
    for (const BodyId id : shapes) awake += world.IsSleeping(id) ? 0 : 1;
    state.counters["bodies"] = static_cast<double>(count);
    state.counters["awake_at_end"] = static_cast<double>(awake);
}

BENCHMARK(StepCrowdedBoard)->Arg(20)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace polyx
