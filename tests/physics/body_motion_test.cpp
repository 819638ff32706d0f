// How bodies move: resting on the board, the kinematic and gravity switches, pushes, sleep.

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "physics_scene.h"

namespace polyx::test {
namespace {

// Small scenes are built in a fresh PhysicsWorld, run forward in fixed steps of kStep, and then
// read back through poses, velocities, the sleep state and contacts. Many tests first let bodies
// settle or fall asleep, and only then make the change under test. Expected values come from plain
// mechanics, with the floor's top at y = 0, so a resting body's origin is half its upright extent
// above zero. Two parameterised suites repeat one scene over collider kinds and over shot speeds,
// and a last pair of runs compares two identical worlds number by number.
glm::vec3 Up() { return {0.0f, 1.0f, 0.0f}; }

TEST(BodyMotion, DroppedBoxComesToRestOnTheFloorAndFallsAsleep) {
    PhysicsWorld world;
    AddFloor(world);
    const BodyId box = AddCube(world, {0.3f, 3.0f, -0.2f});

    // Rest and sleep are checked apart: after three seconds the box must lie still, and the next
    // three give it time to fall asleep without sinking or drifting.
    Simulate(world, 3.0f);
    EXPECT_NEAR(world.GetPose(box).position.y, 0.5f, 0.02f);
    EXPECT_NEAR(world.GetPose(box).position.x, 0.3f, 0.02f);
    EXPECT_LT(glm::length(world.LinearVelocity(box)), 0.05f);

    Simulate(world, 3.0f);
    EXPECT_TRUE(world.IsSleeping(box));
    EXPECT_NEAR(world.GetPose(box).position.y, 0.5f, 0.02f);
}

// One collider to drop, with the turn it is dropped in and the height at which it must settle.
// That height is what proves the collider was built at the size asked for.
struct KindCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    std::string name;
    ColliderDesc collider;
    glm::quat rotation;     // of the body when dropped
    float restingHeight;    // of the body's origin once at rest
};

class EveryColliderKind : public ::testing::TestWithParam<KindCase> {};

// The drop starts at y = 2, clear of the floor for the sizes listed below. A shape built too large
// or too small settles at another height, and the low speed limits show that it has really come to
// rest there.
TEST_P(EveryColliderKind, IsBuiltAndRestsOnTheFloorAtItsSize) {
    const KindCase& c = GetParam();
    PhysicsWorld world;
    AddFloor(world);
    BodyDesc desc = DynamicAt({0.0f, 2.0f, 0.0f});
    desc.rotation = c.rotation;
    const BodyId body = world.CreateBody(desc, {c.collider});

    Simulate(world, 4.0f);
    EXPECT_NEAR(world.GetPose(body).position.y, c.restingHeight, 0.03f);
    EXPECT_LT(glm::length(world.LinearVelocity(body)), 0.05f);
    EXPECT_LT(glm::length(world.AngularVelocity(body)), 0.1f);
}

// A quarter turn about z lays the y axis of a capsule or cylinder along x. The body then rests on
// its round side, at a height equal to its radius.
const glm::quat kLyingOnItsSide = glm::angleAxis(std::numbers::pi_v<float> / 2, glm::vec3(0, 0, 1));

// Heights follow from the sizes: the box is 0.6 high and rests at 0.3, the prism is 0.8 high and
// rests at 0.4, and the cylinder on its side rests at its radius of 0.4. The cone's 0.5 is half
// its height of 1.0, so its origin is halfway up and not at its centre of mass, which lies lower
// in a solid cone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryColliderKind,
    ::testing::Values(
        KindCase{"Box", Shape(ColliderKind::Box, {1.0f, 0.6f, 0.8f}), kNoTurn, 0.3f},
        KindCase{"Sphere", Shape(ColliderKind::Sphere, {0.5f, 0, 0}), kNoTurn, 0.5f},
        KindCase{"Capsule", Shape(ColliderKind::Capsule, {0.3f, 1.2f, 0}), kLyingOnItsSide, 0.3f},
        KindCase{"Cylinder", Shape(ColliderKind::Cylinder, {0.5f, 1.0f, 0}), kNoTurn, 0.5f},
        KindCase{"CylinderOnItsSide", Shape(ColliderKind::Cylinder, {0.4f, 1.0f, 0}),
                 kLyingOnItsSide, 0.4f},
        KindCase{"Cone", Shape(ColliderKind::Cone, {0.5f, 1.0f, 0}), kNoTurn, 0.5f},
        KindCase{"ConvexHull", HexagonalPrism(0.5f, 0.8f), kNoTurn, 0.4f}),
    [](const auto& info) { return info.param.name; });

TEST(BodyMotion, KinematicBodyHoldsItsPoseUntilSwitchedToDynamicThenFalls) {
    PhysicsWorld world;
    AddFloor(world);
    BodyDesc desc = DynamicAt({0.0f, 3.0f, 0.0f});
    desc.kinematic = true;
    const BodyId frame = world.CreateBody(desc, {BoxCollider({4.0f, 0.5f, 0.2f})});

    Simulate(world, 1.0f);
    // Compared without a tolerance of its own, because gravity must not move a kinematic body even
    // slightly.
    EXPECT_FLOAT_EQ(world.GetPose(frame).position.y, 3.0f);
    EXPECT_FALSE(world.IsSleeping(frame));

    // Nothing pushes the body after the switch, so it has to start falling from rest by itself.
    world.SetKinematic(frame, false);
    EXPECT_FALSE(world.IsKinematic(frame));
    Simulate(world, 0.5f);
    // Free fall for half a second: about g t^2 / 2 = 1.23 down, moving at g t = 4.9.
    EXPECT_NEAR(world.GetPose(frame).position.y, 3.0f - 1.226f, 0.05f);
    EXPECT_NEAR(world.LinearVelocity(frame).y, -4.905f, 0.1f);

    Simulate(world, 3.0f);
    // The box is 0.5 high, so it comes to rest with its centre at 0.25.
    EXPECT_NEAR(world.GetPose(frame).position.y, 0.25f, 0.03f);
}

// There is no floor here: the box is falling and drifting sideways at once when it is caught, so
// both parts of its velocity have to vanish.
TEST(BodyMotion, DynamicBodySwitchedToKinematicStopsWhereItIs) {
    PhysicsWorld world;
    const BodyId box = AddCube(world, {0.0f, 10.0f, 0.0f});
    world.SetLinearVelocity(box, {2.0f, 0.0f, 0.0f});
    Simulate(world, 0.5f);
    const Pose caught = world.GetPose(box);

    world.SetKinematic(box, true);
    // Read before the next step, so it is the switch itself that must clear the velocity.
    EXPECT_EQ(world.LinearVelocity(box), glm::vec3(0.0f));
    Simulate(world, 1.0f);
    EXPECT_EQ(world.GetPose(box).position, caught.position);
    EXPECT_EQ(world.LinearVelocity(box), glm::vec3(0.0f));
    // Pushes mean nothing to a body that only follows its pose.
    world.AddImpulse(box, {5.0f, 0.0f, 0.0f});
    world.AddVelocityChange(box, {5.0f, 0.0f, 0.0f});
    Simulate(world, 0.5f);
    EXPECT_EQ(world.GetPose(box).position, caught.position);
}

TEST(BodyMotion, MoveKinematicPushesWhatItMeetsButSetPoseJumps) {
    PhysicsWorld world;
    AddFloor(world);
    // Described as static and then marked kinematic, which makes it a body that is moved by its
    // pose and still pushes others.
    BodyDesc paddleDesc = StaticAt({-2.0f, 0.5f, 0.0f});
    paddleDesc.kinematic = true;
    const BodyId paddle = world.CreateBody(paddleDesc, {BoxCollider({0.5f, 1.0f, 3.0f})});
    const BodyId box = AddCube(world, {0.0f, 0.5f, 0.0f});
    Simulate(world, 0.5f);

    // Sweep the paddle 4 units along +x in 2 seconds: it meets the box and shoves it along.
    for (int i = 1; i <= StepsFor(2.0f); ++i) {
        // Counting from 1 makes the last step land exactly on x = 2. The paddle's front starts at
        // -1.75 and the cube's near side is at -0.5, so they meet after 1.25 units, about 0.6 s
        // into the sweep.
        const float x = -2.0f + 4.0f * static_cast<float>(i) / static_cast<float>(StepsFor(2.0f));
        world.MoveKinematic(paddle, {{x, 0.5f, 0.0f}, kNoTurn});
        world.Step(kStep);
        // The velocity is measured from the move: 4 units in 2 seconds is 2 units per second in
        // every step, also while the paddle is shoving the box.
        EXPECT_NEAR(world.LinearVelocity(paddle).x, 2.0f, 1e-3f);
    }
    EXPECT_NEAR(world.GetPose(paddle).position.x, 2.0f, 1e-5f);
    // The paddle ends with its front at 2.25, which puts the centre of a cube pushed ahead of it
    // at about 2.75. The limit of 2.5 leaves some slack.
    EXPECT_GT(world.GetPose(box).position.x, 2.5f);

    // A jump is a teleport: no velocity is measured from it.
    world.SetPose(paddle, {{-6.0f, 0.5f, 0.0f}, kNoTurn});
    // A step has to follow the jump, because that is where 8 units covered in a single step would
    // show up as a huge velocity.
    world.Step(kStep);
    EXPECT_EQ(world.LinearVelocity(paddle), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(world.GetPose(paddle).position.x, -6.0f);
}

TEST(BodyMotion, ImpulseDependsOnMassVelocityChangeDoesNot) {
    PhysicsWorld world;
    // A mass of 2 makes the two kinds of push tell apart: an impulse of 4 gives 4 / 2 = 2 units
    // per second, while a velocity change of 4 gives 4.
    BodyDesc desc = DynamicAt({0.0f, 0.0f, 0.0f}, 1, 2.0f);
    desc.useGravity = false;
    const BodyId body = world.CreateBody(desc, {BoxCollider(glm::vec3(1.0f))});

    world.AddImpulse(body, {4.0f, 0.0f, 0.0f});
    // Read without a step in between: a push shows in the velocity at once.
    EXPECT_FLOAT_EQ(world.LinearVelocity(body).x, 2.0f);
    world.AddVelocityChange(body, {0.0f, 0.0f, 4.0f});
    EXPECT_EQ(world.LinearVelocity(body), glm::vec3(2.0f, 0.0f, 4.0f));

    world.SetMass(body, 4.0f);
    // Cleared first, so that the next reading is the new impulse alone: 4 / 4 = 1 with the doubled
    // mass.
    world.SetLinearVelocity(body, glm::vec3(0.0f));
    world.AddImpulse(body, {4.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(world.LinearVelocity(body).x, 1.0f);

    // This is the first step in the test, so the body is still at the origin, and without gravity
    // one second at speed 1 takes it to x = 1.
    Simulate(world, 1.0f);
    EXPECT_NEAR(world.GetPose(body).position.x, 1.0f, 1e-4f);
}

TEST(BodyMotion, GravityCanBeTurnedOffPerBodyAndChangedForTheWorld) {
    PhysicsWorld world;
    AddFloor(world);
    BodyDesc floating = DynamicAt({3.0f, 4.0f, 0.0f});
    floating.useGravity = false;
    const BodyId balloon = world.CreateBody(floating, {BoxCollider(glm::vec3(1.0f))});
    const BodyId box = AddCube(world, {0.0f, 0.5f, 0.0f});

    Simulate(world, 4.0f);
    EXPECT_FLOAT_EQ(world.GetPose(balloon).position.y, 4.0f);
    // The next part proves something only if the box is asleep when gravity changes, so the test
    // stops here if it is not.
    ASSERT_TRUE(world.IsSleeping(box));

    // Sleeping bodies must feel the new gravity too.
    world.SetGravity({0.0f, 9.81f, 0.0f});
    EXPECT_EQ(world.Gravity(), glm::vec3(0.0f, 9.81f, 0.0f));
    Simulate(world, 0.5f);
    // Half a second at 9.81 upwards lifts the box by about 1.23, from 0.5 to 1.73.
    EXPECT_GT(world.GetPose(box).position.y, 1.5f);
    EXPECT_FLOAT_EQ(world.GetPose(balloon).position.y, 4.0f);

    // Gravity still points up, so the balloon now rises from 4 to about 5.23.
    world.SetGravityEnabled(balloon, true);
    EXPECT_TRUE(world.IsGravityEnabled(balloon));
    Simulate(world, 0.5f);
    EXPECT_GT(world.GetPose(balloon).position.y, 5.0f);
}

TEST(BodyMotion, SetPoseTeleportsKeepsVelocityAndWakesTheBody) {
    PhysicsWorld world;
    AddFloor(world);
    const BodyId box = AddCube(world, {0.0f, 0.5f, 0.0f});
    Simulate(world, 4.0f);
    ASSERT_TRUE(world.IsSleeping(box));

    const glm::quat turned = glm::angleAxis(0.5f, Up());
    world.SetPose(box, {{1.0f, 3.0f, 2.0f}, turned});
    EXPECT_FALSE(world.IsSleeping(box));
    EXPECT_EQ(world.GetPose(box).position, glm::vec3(1.0f, 3.0f, 2.0f));
    // The dot product of two unit quaternions is 1 when they are the same, so one number compares
    // the whole rotation.
    EXPECT_NEAR(glm::dot(world.GetPose(box).rotation, turned), 1.0f, 1e-5f);

    Simulate(world, 3.0f);
    EXPECT_NEAR(world.GetPose(box).position.y, 0.5f, 0.02f);

    world.SetLinearVelocity(box, {0.0f, 0.0f, 3.0f});
    // No step runs between setting the velocity, the jump and the reading, so the teleport alone
    // is tested.
    world.SetPose(box, {{1.0f, 0.5f, -5.0f}, turned});
    EXPECT_EQ(world.LinearVelocity(box), glm::vec3(0.0f, 0.0f, 3.0f));
}

TEST(BodyMotion, BodiesAsleepOnAColliderThatGoesAwayFall) {
    PhysicsWorld world;
    const BodyId floor = AddFloor(world);
    const BodyId box = AddCube(world, {0.0f, 0.5f, 0.0f});
    Simulate(world, 4.0f);
    ASSERT_TRUE(world.IsSleeping(box));

    // The floor body stays in the world and only its collider is switched off. Nothing touches the
    // sleeping box, so the world has to wake it, or it would hang in the air.
    world.SetColliderEnabled(floor, 0, false);
    Simulate(world, 1.0f);
    // One second of free fall from 0.5 would reach about -4.4. The limit of -3 allows for a
    // slightly late start.
    EXPECT_LT(world.GetPose(box).position.y, -3.0f);
}

// The board's surface is such a body: static, its one box hung below the body's origin.
TEST(BodyMotion, AStaticBodyKeepsItsPoseWithItsOneColliderOffCentre) {
    PhysicsWorld world;
    const glm::quat quarterTurn = glm::angleAxis(std::numbers::pi_v<float> / 2.0f, Up());
    // The collider sits 3 along x and 0.25 down from the origin. Being 0.5 thick, it has its top
    // exactly at the height of the origin, y = 0.
    const BodyId shelf = world.CreateBody(StaticAt({2.0f, 0.0f, 0.0f}, 5),
                                          {BoxCollider({2.0f, 0.5f, 2.0f}, 50, {3.0f, -0.25f, 0.0f})});
    world.SetPose(shelf, {{2.0f, 0.0f, 0.0f}, quarterTurn});
    // Sends a ray straight down from y = 5 and returns the height it hits, or nothing where the
    // spot is empty. It also checks that the hit names the shelf's collider, so another body in
    // the way fails the test.
    auto topAt = [&](float x, float z) -> std::optional<float> {
        const auto hit = world.RayCast({x, 5.0f, z}, -Up());
        if (!hit) return std::nullopt;
        EXPECT_EQ(hit->colliderUser, 50u);
        return hit->point.y;
    };
    // The quarter turn carries the box from +x of the origin to -z of it.
    EXPECT_EQ(world.GetPose(shelf).position, glm::vec3(2.0f, 0.0f, 0.0f));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(world.GetPose(shelf).rotation, quarterTurn)), 1.0f, 1e-6f);
    // The offset (3, 0) in x and z turns into (0, -3), which with the origin at x = 2 puts the box
    // at (2, -3). The place it held before the turn, (5, 0), must be empty.
    ASSERT_TRUE(topAt(2.0f, -3.0f).has_value());
    EXPECT_NEAR(*topAt(2.0f, -3.0f), 0.0f, 1e-4f);
    EXPECT_FALSE(topAt(5.0f, 0.0f).has_value());

    // Something dropped on it lands on the box and names its collider.
    const BodyId ball = world.CreateBody(DynamicAt({2.0f, 1.0f, -3.0f}, 6), {SphereCollider(0.25f, 60)});
    // The contacts of all steps are gathered, yet one is expected: a landing is reported when it
    // begins and not again while the ball lies there.
    const std::vector<ContactBegin> seen = Simulate(world, 2.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].colliderUserA, 50u);
    EXPECT_EQ(seen[0].colliderUserB, 60u);
    EXPECT_NEAR(world.GetPose(ball).position.y, 0.25f, 0.02f);
    // Left in place, the ball would be hit by the later rays at (2, -3) in place of the shelf.
    world.DestroyBody(ball);

    // Made dynamic, it turns about its origin like any body: it starts from the same pose.
    world.SetMass(shelf, 1.0f);
    EXPECT_EQ(world.GetPose(shelf).position, glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(*topAt(2.0f, -3.0f), 0.0f, 1e-4f);
    // A mass of zero makes the shelf static again. Back at the world origin without a turn, its
    // box must be at (3, 0), and the place an outdated turn would give, (0, -3), must be empty.
    world.SetMass(shelf, 0.0f);
    world.SetPose(shelf, {{0.0f, 0.0f, 0.0f}, kNoTurn});
    EXPECT_NEAR(*topAt(3.0f, 0.0f), 0.0f, 1e-4f);
    EXPECT_FALSE(topAt(0.0f, -3.0f).has_value());
}

TEST(BodyMotion, RollingFrictionBringsARollingSphereToRest) {
    // The ball without rolling friction is the control: it shows that nothing else in the scene
    // stops a rolling ball.
    for (const float rolling : {0.0f, 0.2f}) {
        SCOPED_TRACE("rolling friction " + std::to_string(rolling));
        PhysicsWorld world;
        AddFloor(world);
        ColliderDesc ball = SphereCollider(0.5f);
        ball.rollingFriction = rolling;
        const BodyId sphere = world.CreateBody(DynamicAt({0.0f, 0.5f, 0.0f}), {ball});
        world.SetLinearVelocity(sphere, {3.0f, 0.0f, 0.0f});
        // At a radius of 0.5, 6 radians per second matches the speed of 3, so the ball does not
        // slip at the contact. Otherwise sliding friction would slow both balls and blur the
        // comparison.
        world.SetAngularVelocity(sphere, {0.0f, 0.0f, -6.0f});  // already rolling

        Simulate(world, 6.0f);
        const float speed = glm::length(world.LinearVelocity(sphere));
        if (rolling > 0)
            EXPECT_LT(speed, 0.05f);
        else
            EXPECT_GT(speed, 2.0f);
    }
}

TEST(BodyMotion, EachColliderOfABodyBringsItsOwnFriction) {
    PhysicsWorld world;
    // One floor body: ice on the left half, rough ground on the right.
    ColliderDesc ice = BoxCollider({20.0f, 1.0f, 40.0f}, 11, {-10.0f, 0.0f, 0.0f});
    ice.friction = 0.0f;
    ColliderDesc rough = BoxCollider({20.0f, 1.0f, 40.0f}, 12, {10.0f, 0.0f, 0.0f});
    rough.friction = 1.0f;
    // Both boxes are 1 high around y = -0.5, so their tops form one surface at y = 0 that changes
    // from ice to rough at x = 0.
    world.CreateBody(StaticAt({0.0f, -0.5f, 0.0f}), {ice, rough});
    const BodyId onIce = AddCube(world, {-5.0f, 0.5f, 0.0f});
    const BodyId onRough = AddCube(world, {5.0f, 0.5f, 0.0f});
    Simulate(world, 0.5f);
    // The push runs along z, parallel to the seam, so each cube stays on its own half. Three units
    // per second for two seconds is 6 units, well within the 20 between the centre and the edge.
    world.SetLinearVelocity(onIce, {0.0f, 0.0f, 3.0f});
    world.SetLinearVelocity(onRough, {0.0f, 0.0f, 3.0f});

    Simulate(world, 2.0f);
    EXPECT_NEAR(world.LinearVelocity(onIce).z, 3.0f, 0.05f);
    EXPECT_LT(glm::length(world.LinearVelocity(onRough)), 0.05f);
}

// A shot at the strongest launch speed and beyond, head-on into a 0.5-thick wall.
struct ShotCase {
    ColliderKind kind;
    float speed;
    // Whether the body asks for continuous collision, the sweep between steps.
    bool continuous;
    // The expected outcome, which picks the checks at the end of the test.
    bool passesThrough;
};

class FastShot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(FastShot, OnlyPassesThroughAWallWithoutContinuousCollision) {
    const ShotCase& c = GetParam();
    PhysicsWorld world;
    // The wall is centred on x = 5 and 0.5 thick, so its near face is at 5 - 0.25 = 4.75.
    const float wallFront = 4.75f;
    world.CreateBody(StaticAt({5.0f, 0.0f, 0.0f}), {BoxCollider({0.5f, 6.0f, 6.0f})});
    BodyDesc desc = DynamicAt(glm::vec3(0.0f));
    desc.useGravity = false;
    desc.continuousCollision = c.continuous;
    const BodyId body = world.CreateBody(desc, {UnitShape(c.kind)});
    world.SetLinearVelocity(body, {c.speed, 0.0f, 0.0f});

    float farthest = 0.0f;
    for (int i = 0; i < StepsFor(1.0f); ++i) {
        world.Step(kStep);
        // The greatest x is kept after each step, because a body that got into the wall and was
        // pushed back out would look fine at the end.
        farthest = std::max(farthest, world.GetPose(body).position.x);
    }
    if (c.passesThrough) {
        // The wall ends at 5.25, so a centre beyond 6 is clearly on the far side and not stuck
        // inside.
        EXPECT_GT(world.GetPose(body).position.x, 6.0f);
    } else {
        EXPECT_LT(farthest, wallFront);
        EXPECT_LT(world.GetPose(body).position.x, wallFront);
    }
}

// Six kinds at three speeds make 18 swept shots that must be stopped, plus one unswept sphere that
// must get through. At 120 units per second it crosses the wall's 0.5 in about 0.004 s, so it can
// be in front of the wall at one step and behind it at the next.
std::vector<ShotCase> ShotCases() {
    std::vector<ShotCase> cases;
    for (const ColliderKind kind : {ColliderKind::Box, ColliderKind::Sphere, ColliderKind::Capsule,
                                    ColliderKind::Cylinder, ColliderKind::Cone, ColliderKind::ConvexHull})
        for (const float speed : {30.0f, 48.0f, 120.0f}) cases.push_back({kind, speed, true, false});
    // Without the sweep the same fast shot does go through: the cases above are not vacuous.
    cases.push_back({ColliderKind::Sphere, 120.0f, false, true});
    return cases;
}

// Gives names such as BoxAt30Swept. The table is indexed by the number of the kind, so it must
// follow the order of the enumerators and grow with them. The speed is cut to a whole number, so
// two cases that differ only in its fraction would clash.
std::string ShotName(const ::testing::TestParamInfo<ShotCase>& info) {
    static const char* const kNames[] = {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Hull"};
    return std::string(kNames[static_cast<int>(info.param.kind)]) + "At" +
           std::to_string(static_cast<int>(info.param.speed)) +
           (info.param.continuous ? "Swept" : "Unswept");
}

INSTANTIATE_TEST_SUITE_P(Speeds, FastShot, ::testing::ValuesIn(ShotCases()), ShotName);

// The same calls in two worlds give bit-identical results.
std::vector<float> ShakenBoard() {
    PhysicsWorld world;
    AddFloor(world);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 12; ++i) {
        // Twelve bodies stand in four columns of three: number 5 goes to column 1, row 1, at x =
        // -0.5 and y = 1.6. The rows are 1.1 apart, so the bodies start clear of the ones below
        // and drop onto them.
        const glm::vec3 at(static_cast<float>(i % 4) - 1.5f, 0.5f + static_cast<float>(i / 4) * 1.1f, 0.0f);
        bodies.push_back(i % 2 ? AddCube(world, at) : world.CreateBody(DynamicAt(at), {SphereCollider(0.45f)}));
    }
    std::vector<float> trace;
    for (int step = 0; step < 240; ++step) {
        // Every 60 steps all bodies are kicked upwards and sideways. The kicks come from the step
        // and the body's index, not from a random source, so both runs get the same ones.
        if (step % 60 == 0)
            for (std::size_t i = 0; i < bodies.size(); ++i)
                world.AddVelocityChange(bodies[i], {std::sin(static_cast<float>(step + i)), 2.0f,
                                                    std::cos(static_cast<float>(step * 3 + i))});
        world.Step(kStep);
        // Folds the two ids into one number, 3 and 7 becoming 3007, which stays distinct while ids
        // are below 1000. Since the contacts go into the trace as they come, their order is
        // compared as well.
        for (const ContactBegin& c : world.ContactBegins()) trace.push_back(static_cast<float>(c.bodyA * 1000 + c.bodyB));
    }
    for (const BodyId id : bodies) {
        const Pose p = world.GetPose(id);
        trace.insert(trace.end(), {p.position.x, p.position.y, p.position.z, p.rotation.w, p.rotation.x});
    }
    return trace;
}

TEST(BodyMotion, SameCallsGiveTheSameResults) {
    const std::vector<float> first = ShakenBoard();
    const std::vector<float> second = ShakenBoard();
    // A run with more or fewer contacts gives a trace of another length. Checking that first keeps
    // the loop below from reading past the end of the shorter one.
    ASSERT_EQ(first.size(), second.size());
    // The values are compared exactly, since a tolerance would hide the small differences that
    // grow over a longer run.
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "at " << i;
}

TEST(BodyMotion, BadDescriptionsAndUnknownIdsAreRefused) {
    PhysicsWorld world;
    // A valid body, needed for the calls on an existing id below and as the one body the count
    // must still show.
    const BodyId box = AddCube(world, glm::vec3(0.0f));

    // Takes both descriptions by value, so each call starts from a sound pair with a single fault
    // in it, and the exception can only come from that fault.
    auto refused = [&](BodyDesc body, ColliderDesc collider) {
        EXPECT_THROW(world.CreateBody(body, {collider}), std::invalid_argument);
    };
    refused(DynamicAt(glm::vec3(0.0f), 0, -1.0f), BoxCollider(glm::vec3(1.0f)));
    refused(DynamicAt(glm::vec3(NAN, 0.0f, 0.0f)), BoxCollider(glm::vec3(1.0f)));
    BodyDesc noRotation = DynamicAt(glm::vec3(0.0f));
    // A quaternion of zero length stands for no rotation and cannot be normalised.
    noRotation.rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
    refused(noRotation, BoxCollider(glm::vec3(1.0f)));
    BodyDesc overDamped = DynamicAt(glm::vec3(0.0f));
    overDamped.linearDamping = 1.5f;
    refused(overDamped, BoxCollider(glm::vec3(1.0f)));
    refused(DynamicAt(glm::vec3(0.0f)), BoxCollider({1.0f, 0.0f, 1.0f}));
    refused(DynamicAt(glm::vec3(0.0f)), SphereCollider(-0.5f));
    refused(DynamicAt(glm::vec3(0.0f)), Shape(ColliderKind::Capsule, {0.5f, 0.0f, 0.0f}));
    ColliderDesc flatHull = Shape(ColliderKind::ConvexHull, glm::vec3(1.0f));
    // Three points lie in one plane, so they enclose no volume.
    flatHull.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    refused(DynamicAt(glm::vec3(0.0f)), flatHull);
    ColliderDesc slippery = BoxCollider(glm::vec3(1.0f));
    slippery.friction = -0.1f;
    refused(DynamicAt(glm::vec3(0.0f)), slippery);
    // Still one: a refused description must not leave a half-made body behind.
    EXPECT_EQ(world.BodyCount(), 1u);

    EXPECT_THROW(world.SetMass(box, -2.0f), std::invalid_argument);
    EXPECT_THROW(world.Step(0.0f), std::invalid_argument);
    // The box has a single collider, at index 0, so index 1 is just past the end.
    EXPECT_THROW(world.SetColliderEnabled(box, 1, false), std::out_of_range);
    // The box is dynamic. The pose is valid, so the refusal is about the kind of body and not
    // about the argument.
    EXPECT_THROW(world.MoveKinematic(box, Pose{}), std::logic_error);
    world.DestroyBody(box);
    EXPECT_FALSE(world.Contains(box));
    // Once destroyed, an id is refused by reading and by a second destroy alike, while Contains
    // answers for it without throwing.
    EXPECT_THROW(world.GetPose(box), std::out_of_range);
    EXPECT_THROW(world.DestroyBody(box), std::out_of_range);
    EXPECT_EQ(world.BodyCount(), 0u);
    // Ids are never handed out twice.
    EXPECT_NE(AddCube(world, glm::vec3(0.0f)), box);
}

}  // namespace
}  // namespace polyx::test
