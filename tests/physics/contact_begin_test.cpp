// Contact begins: once per touch, per pair of bodies, only between enabled colliders.

#include <algorithm>

#include <gtest/gtest.h>

#include "physics_scene.h"

namespace polyx::test {
namespace {

TEST(ContactBegin, ReportedOncePerTouchAndAgainOnlyAfterSeparating) {
    PhysicsWorld world;
    const BodyId floor = AddFloor(world, /*user=*/1, /*colliderUser=*/10);
    const BodyId box = AddCube(world, {0.0f, 2.0f, 0.0f}, /*user=*/2, /*colliderUser=*/20);

    // Falls, lands, settles and falls asleep: one touch.
    std::vector<ContactBegin> seen = Simulate(world, 5.0f);
    ASSERT_TRUE(world.IsSleeping(box));
    ASSERT_EQ(seen.size(), 1u);
    const ContactBegin& landing = seen[0];
    EXPECT_EQ(landing.bodyA, floor);
    EXPECT_EQ(landing.bodyB, box);
    EXPECT_EQ(landing.bodyUserA, 1u);
    EXPECT_EQ(landing.bodyUserB, 2u);
    EXPECT_EQ(landing.colliderUserA, 10u);
    EXPECT_EQ(landing.colliderUserB, 20u);
    EXPECT_NEAR(landing.point.y, 0.0f, 0.05f);
    EXPECT_NEAR(landing.normal.y, -1.0f, 1e-3f);  // on the box, pointing toward the floor
    EXPECT_NEAR(landing.relativeVelocity.y, 5.3f, 0.3f);  // floor minus box, just before impact

    // Lifted off by teleport: apart for a while, then the second landing is a new touch.
    world.SetPose(box, {{0.0f, 2.0f, 0.0f}, kNoTurn});
    world.Step(kStep);
    EXPECT_TRUE(world.ContactBegins().empty());
    seen = Simulate(world, 3.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bodyB, box);

    // A hop so short that the box never leaves the floor is no new touch.
    world.SetLinearVelocity(box, {0.3f, 0.0f, 0.0f});
    EXPECT_TRUE(Simulate(world, 2.0f).empty());
}

TEST(ContactBegin, IsPerPairOfBodiesNotPerCollider) {
    PhysicsWorld world;
    AddFloor(world);
    // A dumbbell: two cubes on one body, both landing at once.
    const BodyId dumbbell = world.CreateBody(
        DynamicAt({0.0f, 1.5f, 0.0f}, 3),
        {BoxCollider(glm::vec3(1.0f), 31, {-1.5f, 0.0f, 0.0f}), BoxCollider({2.0f, 0.2f, 0.2f}, 32),
         BoxCollider(glm::vec3(1.0f), 33, {1.5f, 0.0f, 0.0f})});

    const std::vector<ContactBegin> seen = Simulate(world, 3.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bodyB, dumbbell);
    EXPECT_TRUE(seen[0].colliderUserB == 31u || seen[0].colliderUserB == 33u);
    EXPECT_NEAR(world.GetPose(dumbbell).position.y, 0.5f, 0.03f);
}

TEST(ContactBegin, NamesTheWallOfTheFrameThatWasHit) {
    PhysicsWorld world;
    // A kinematic frame of four walls on one body around a 6 x 6 field, no floor.
    BodyDesc frameDesc = StaticAt(glm::vec3(0.0f), 5);
    frameDesc.kinematic = true;
    const BodyId frame = world.CreateBody(
        frameDesc, {BoxCollider({6.0f, 1.0f, 0.5f}, 51, {0.0f, 0.0f, 3.25f}),
                    BoxCollider({6.0f, 1.0f, 0.5f}, 52, {0.0f, 0.0f, -3.25f}),
                    BoxCollider({0.5f, 1.0f, 6.0f}, 53, {3.25f, 0.0f, 0.0f}),
                    BoxCollider({0.5f, 1.0f, 6.0f}, 54, {-3.25f, 0.0f, 0.0f})});
    BodyDesc ballDesc = DynamicAt(glm::vec3(0.0f), 6);
    ballDesc.useGravity = false;
    const BodyId ball = world.CreateBody(ballDesc, {SphereCollider(0.5f, 60)});

    struct Shot {
        glm::vec3 velocity;
        std::uint64_t wall;
    };
    for (const Shot& shot : {Shot{{0, 0, 5}, 51}, Shot{{-5, 0, 0}, 54}, Shot{{0, 0, -5}, 52}}) {
        SCOPED_TRACE(shot.wall);
        world.SetPose(ball, {glm::vec3(0.0f), kNoTurn});
        world.SetLinearVelocity(ball, shot.velocity);
        const std::vector<ContactBegin> seen = Simulate(world, 1.0f);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].bodyA, frame);
        EXPECT_EQ(seen[0].colliderUserA, shot.wall);
        EXPECT_EQ(seen[0].colliderUserB, 60u);
        EXPECT_EQ(seen[0].bodyUserB, 6u);
    }
}

TEST(ContactBegin, BetweenTwoMovingBodiesCarriesTheClosingVelocity) {
    PhysicsWorld world;
    BodyDesc a = DynamicAt({-2.0f, 0.0f, 0.0f}, 7);
    a.useGravity = false;
    BodyDesc b = DynamicAt({2.0f, 0.0f, 0.0f}, 8);
    b.useGravity = false;
    const BodyId left = world.CreateBody(a, {SphereCollider(0.5f, 70)});
    const BodyId right = world.CreateBody(b, {BoxCollider(glm::vec3(1.0f), 80)});
    world.SetLinearVelocity(left, {4.0f, 0.0f, 0.0f});
    world.SetLinearVelocity(right, {-2.0f, 0.0f, 0.0f});

    const std::vector<ContactBegin> seen = Simulate(world, 1.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bodyA, left);
    EXPECT_EQ(seen[0].bodyB, right);
    EXPECT_EQ(seen[0].colliderUserA, 70u);
    EXPECT_EQ(seen[0].colliderUserB, 80u);
    EXPECT_NEAR(seen[0].relativeVelocity.x, 6.0f, 1e-3f);
    EXPECT_NEAR(seen[0].normal.x, -1.0f, 1e-3f);
}

TEST(ContactBegin, DisabledCollidersNeverTouch) {
    PhysicsWorld world;
    // The floor body carries a disabled shelf above its surface.
    const BodyId floor = world.CreateBody(
        StaticAt({0.0f, -0.5f, 0.0f}, 1),
        {BoxCollider({40.0f, 1.0f, 40.0f}, 10), BoxCollider({4.0f, 0.2f, 4.0f}, 11, {0.0f, 2.5f, 0.0f})});
    world.SetColliderEnabled(floor, 1, false);
    EXPECT_FALSE(world.IsColliderEnabled(floor, 1));
    AddCube(world, {0.0f, 4.0f, 0.0f});
    // A ghost: its only collider is off, so it touches nothing at all.
    BodyDesc ghostDesc = DynamicAt({3.0f, 2.0f, 0.0f}, 9);
    ColliderDesc ghostShape = BoxCollider(glm::vec3(1.0f), 90);
    ghostShape.enabled = false;
    const BodyId ghost = world.CreateBody(ghostDesc, {ghostShape});

    const std::vector<ContactBegin> seen = Simulate(world, 2.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].colliderUserA, 10u);
    EXPECT_LT(world.GetPose(ghost).position.y, -5.0f);

    // Back on, the shelf catches what falls on it.
    world.SetColliderEnabled(floor, 1, true);
    const BodyId second = AddCube(world, {0.0f, 5.0f, 0.0f}, 4, 40);
    const std::vector<ContactBegin> later = Simulate(world, 2.0f);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].bodyB, second);
    EXPECT_EQ(later[0].colliderUserA, 11u);
    EXPECT_NEAR(world.GetPose(second).position.y, 2.6f, 0.03f);
}

TEST(ContactBegin, DestroyingABodyLetsWhatRestedOnItFallAndTouchAnew) {
    PhysicsWorld world;
    const BodyId floor = AddFloor(world);
    const BodyId bottom = AddCube(world, {0.0f, 0.5f, 0.0f}, 2);
    const BodyId top = AddCube(world, {0.0f, 1.5f, 0.0f}, 3);
    const std::vector<ContactBegin> stacked = Simulate(world, 4.0f);
    ASSERT_TRUE(world.IsSleeping(top));
    EXPECT_EQ(stacked.size(), 2u);

    world.DestroyBody(bottom);
    const std::vector<ContactBegin> seen = Simulate(world, 2.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bodyA, floor);
    EXPECT_EQ(seen[0].bodyB, top);
    EXPECT_NEAR(world.GetPose(top).position.y, 0.5f, 0.03f);
}

// The world keeps every pair it has seen touch until its table fills up; many pairs coming and
// going (rounds of new bodies, each landing twice) must still give each landing exactly one begin.
TEST(ContactBegin, EachLandingOnceWhileManyPairsComeAndGo) {
    PhysicsWorld world;
    const BodyId floor = AddFloor(world);
    constexpr int kCubes = 30;
    for (int round = 0; round < 4; ++round) {
        std::vector<BodyId> cubes;
        for (int i = 0; i < kCubes; ++i)
            // Dropped from different heights: new pairs begin while others already rest.
            cubes.push_back(AddCube(world, {2.0f * static_cast<float>(i % 6) - 5.0f, 1.0f + 0.2f * static_cast<float>(i),
                                            2.0f * static_cast<float>(i / 6) - 5.0f}));
        for (int landing = 0; landing < 2; ++landing) {
            const std::vector<ContactBegin> seen = Simulate(world, 3.5f);
            ASSERT_EQ(seen.size(), cubes.size()) << "round " << round << ", landing " << landing;
            for (std::size_t i = 0; i < cubes.size(); ++i) {
                EXPECT_EQ(seen[i].bodyA, floor);
                EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [&](const ContactBegin& c) { return c.bodyB == cubes[i]; }), 1);
            }
            EXPECT_TRUE(Simulate(world, 0.5f).empty()) << "resting cubes touch anew";
            for (const BodyId cube : cubes) {
                Pose up = world.GetPose(cube);
                up.position.y += 1.0f;
                world.SetPose(cube, up);
            }
            world.Step(kStep);
            EXPECT_TRUE(world.ContactBegins().empty());
        }
        for (const BodyId cube : cubes) world.DestroyBody(cube);
    }
}

}  // namespace
}  // namespace polyx::test
