// Ray casts: the nearest enabled collider, and rays from the camera through screen points.

#include <optional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "physics_scene.h"
#include "platform/physics/camera_ray.h"

namespace polyx::test {
namespace {

// Two static cubes on the x axis: A at x = 5 (user 1, collider 11), B at x = 10 (user 2, 22).
class TwoCubesInLine : public ::testing::Test {
protected:
    // Declared ahead of the two ids because members initialise in order and both initialisers
    // create their body in this world. GoogleTest builds a new fixture for each test, so a
    // collider switched off in one test is on again in the next.
    PhysicsWorld world;
    // The cube is one unit wide, so A fills x from 4.5 to 5.5 and B fills 9.5 to 10.5; the
    // distances expected below are measured to these faces.
    const BodyId a = world.CreateBody(StaticAt({5.0f, 0.0f, 0.0f}, 1), {BoxCollider(glm::vec3(1.0f), 11)});
    const BodyId b = world.CreateBody(StaticAt({10.0f, 0.0f, 0.0f}, 2), {BoxCollider(glm::vec3(1.0f), 22)});
};

TEST_F(TwoCubesInLine, TheNearestHitWinsFromEitherSide) {
    struct Case {
        std::string name;
        glm::vec3 origin, direction;
        float maxDistance;
        // Empty means the ray must hit nothing, and then distance and normal are not looked at.
        std::optional<std::uint64_t> colliderUser;
        float distance;
        glm::vec3 normal;
    };
    const float endless = std::numeric_limits<float>::infinity();
    // The second case has a direction of length 3 but still expects 20 - 10.5 = 9.5, so distances
    // are in world units, not multiples of the direction. The limits of 4.0 and 4.6 lie on either
    // side of A's near face at 4.5.
    const Case cases[] = {
        {"from the left", {0, 0, 0}, {1, 0, 0}, endless, 11, 4.5f, {-1, 0, 0}},
        {"from the right", {20, 0, 0}, {-3, 0, 0}, endless, 22, 9.5f, {1, 0, 0}},
        {"between them", {7.5f, 0, 0}, {1, 0, 0}, endless, 22, 2.0f, {-1, 0, 0}},
        {"short of A", {0, 0, 0}, {1, 0, 0}, 4.0f, std::nullopt, 0, {}},
        {"just reaching A", {0, 0, 0}, {1, 0, 0}, 4.6f, 11, 4.5f, {-1, 0, 0}},
        {"past both", {0, 2, 0}, {1, 0, 0}, endless, std::nullopt, 0, {}},
        {"from far away", {-900, 0.2f, 0.1f}, {1, 0, 0}, endless, 11, 904.5f, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RayHit> hit = world.RayCast(c.origin, c.direction, c.maxDistance);
        // A mismatch ends the test here, so the dereferences below run only when both the hit and
        // the expected user exist.
        ASSERT_EQ(hit.has_value(), c.colliderUser.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->colliderUser, *c.colliderUser);
        EXPECT_EQ(hit->body, *c.colliderUser == 11 ? a : b);
        // The body users follow from the collider users: 11 / 11 = 1 for A and 22 / 11 = 2 for B.
        EXPECT_EQ(hit->bodyUser, *c.colliderUser / 11);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(glm::distance(hit->point, c.origin + glm::normalize(c.direction) * c.distance), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0.0f, 1e-3f);
    }
}

TEST_F(TwoCubesInLine, ADisabledColliderIsNotHitUntilEnabledAgain) {
    // The 0 is the collider's index in the list given to CreateBody, not its user value. No step
    // follows, so the switch must already count for the next ray.
    world.SetColliderEnabled(a, 0, false);
    std::optional<RayHit> hit = world.RayCast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, b);

    world.SetColliderEnabled(a, 0, true);
    hit = world.RayCast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, a);
}

TEST(RayCast, NamesTheColliderOfACompoundBodyThatWasHit) {
    PhysicsWorld world;
    const BodyId body = world.CreateBody(
        StaticAt(glm::vec3(0.0f), 3),
        {BoxCollider(glm::vec3(1.0f), 31, {-2, 0, 0}), SphereCollider(0.5f, 32), BoxCollider(glm::vec3(1.0f), 33, {2, 0, 0})});
    // Index 1 is the sphere, user 32.
    world.SetColliderEnabled(body, 1, false);
    ASSERT_TRUE(world.RayCast({-10, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(world.RayCast({-10, 0, 0}, {1, 0, 0})->colliderUser, 31u);
    EXPECT_EQ(world.RayCast({10, 0, 0}, {-1, 0, 0})->colliderUser, 33u);
    // The boxes cover x from -2.5 to -1.5 and from 1.5 to 2.5, so a ray straight down at x = 0 can
    // only meet the sphere.
    EXPECT_EQ(world.RayCast({0, 10, 0}, {0, -1, 0}), std::nullopt);  // the middle one is off
    world.SetColliderEnabled(body, 1, true);
    EXPECT_EQ(world.RayCast({0, 10, 0}, {0, -1, 0})->colliderUser, 32u);
    EXPECT_EQ(world.RayCast({0, 10, 0}, {0, -1, 0})->bodyUser, 3u);
}

TEST(RayCast, FindsBodiesWhereTheLastStepLeftThem) {
    PhysicsWorld world;
    world.SetGravity(glm::vec3(0.0f));
    // A heavy ball knocks a resting box away within a single step.
    const BodyId box = world.CreateBody(DynamicAt({0.0f, 0.0f, 0.0f}, 2), {BoxCollider(glm::vec3(1.0f), 20)});
    // The ball's surface starts at x = -1 and the box's face at -0.5; at 30 units per second a
    // step of 1/60 covers just that gap of 0.5.
    const BodyId ball = world.CreateBody(DynamicAt({-1.5f, 0.0f, 0.0f}, 3, 5.0f), {SphereCollider(0.5f, 30)});
    world.SetLinearVelocity(ball, {30.0f, 0.0f, 0.0f});
    for (int i = 0; i < 10; ++i) {
        world.Step(kStep);
        // Across the box's path, just inside its leading face.
        const float x = world.GetPose(box).position.x + 0.4f;
        // The ray runs only 0.1 inside the leading face, so once the box moves more than 0.1 in a
        // step, a cast against its previous pose would miss.
        const std::optional<RayHit> hit = world.RayCast({x, 0.0f, 10.0f}, {0, 0, -1});
        ASSERT_TRUE(hit) << "step " << i;
        ASSERT_EQ(hit->body, box);
        ASSERT_NEAR(hit->point.z, 0.5f, 1e-3f);
    }
    // Guards the loop above, which would also pass if the box had never moved.
    EXPECT_GT(world.GetPose(box).position.x, 2.0f);

    // A kinematic body is found at the pose it was just sent to.
    BodyDesc frameDesc = StaticAt({0.0f, 0.0f, -20.0f}, 4);
    frameDesc.kinematic = true;
    const BodyId frame = world.CreateBody(frameDesc, {BoxCollider(glm::vec3(1.0f), 40)});
    // No step runs before the cast, so the new pose must count at once. The cube's top is then at
    // y = 30.5, which is 9.5 below the ray's origin at 40.
    world.MoveKinematic(frame, {{0.0f, 30.0f, 0.0f}, kNoTurn});
    const std::optional<RayHit> above = world.RayCast({0.0f, 40.0f, 0.0f}, {0, -1, 0});
    ASSERT_TRUE(above);
    EXPECT_EQ(above->body, frame);
    EXPECT_NEAR(above->distance, 9.5f, 1e-3f);
}

TEST(RayCast, RefusesAZeroDirection) {
    PhysicsWorld world;
    EXPECT_THROW(world.RayCast({0, 0, 0}, {0, 0, 0}), std::invalid_argument);
    EXPECT_EQ(world.RayCast({0, 0, 0}, {0, -1, 0}), std::nullopt);  // an empty world
}

// A portrait camera above and behind the near edge of the board, looking down at it.
struct Camera {
    glm::ivec2 screen{540, 960};
    glm::vec3 eye{0.0f, 14.0f, -11.0f};
    // Uses eye, which must therefore stay declared above it.
    glm::mat4 view = glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    // The aspect ratio repeats the numbers in screen; change both together.
    glm::mat4 projection = glm::perspective(glm::radians(60.0f), 540.0f / 960.0f, 0.3f, 100.0f);
    glm::vec3 Forward() const { return glm::normalize(-eye); }
};

TEST(ScreenPointToRay, TheCentreOfTheScreenLooksAlongTheCameraForward) {
    const Camera cam;
    const Ray ray = ScreenPointToRay({270.0f, 480.0f}, cam.screen, cam.view, cam.projection);
    EXPECT_NEAR(glm::distance(ray.direction, cam.Forward()), 0.0f, 1e-5f);
    // The ray starts on the near plane, 0.3 in front of the eye, not at the eye itself.
    EXPECT_NEAR(glm::distance(ray.origin, cam.eye + 0.3f * cam.Forward()), 0.0f, 1e-4f);
}

TEST(ScreenPointToRay, PassesThroughTheWorldPointSeenAtThatPixel) {
    Camera cam;
    // The infinite projection has no far plane to aim at, and under the orthographic one the rays
    // are parallel, so the pixel shifts the origin instead of the direction.
    const glm::mat4 projections[] = {
        cam.projection,
        glm::infinitePerspective(glm::radians(60.0f), 540.0f / 960.0f, 0.3f),
        glm::ortho(-6.0f, 6.0f, -10.0f, 10.0f, 0.3f, 100.0f),
    };
    const glm::vec3 points[] = {{0, 0, 0}, {4.5f, 0.5f, 6.5f}, {-4.5f, 0.0f, -6.5f}, {2.0f, 3.0f, -1.0f}};
    for (const glm::mat4& projection : projections) {
        for (const glm::vec3& point : points) {
            // glm::project counts y from the bottom of the viewport, and the result is passed on
            // unflipped, so ScreenPointToRay has to count the same way.
            const glm::vec3 pixel = glm::project(point, cam.view, projection, glm::vec4(0, 0, 540, 960));
            const Ray ray = ScreenPointToRay(glm::vec2(pixel), cam.screen, cam.view, projection);
            const glm::vec3 toPoint = point - ray.origin;
            const float along = glm::dot(toPoint, ray.direction);
            EXPECT_GT(along, 0.0f);  // in front of the camera
            // Taking away the part along the ray leaves the point's perpendicular offset from it.
            // This holds only for a direction of unit length, which the next check covers.
            EXPECT_NEAR(glm::length(toPoint - along * ray.direction), 0.0f, 2e-3f);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        }
    }
}

TEST(ScreenPointToRay, PicksTheShapeUnderTheFinger) {
    const Camera cam;
    PhysicsWorld world;
    AddFloor(world, 1, 10);
    // With its centre at y = 0.5 and a radius of 0.5 the sphere just touches the floor, which lies
    // behind it on the ray, so the nearer hit must win.
    const BodyId shape = world.CreateBody(StaticAt({-3.0f, 0.5f, 4.0f}, 7), {SphereCollider(0.5f, 70)});
    const glm::vec3 pixel = glm::project(glm::vec3(-3.0f, 0.5f, 4.0f), cam.view, cam.projection, glm::vec4(0, 0, 540, 960));
    const Ray ray = ScreenPointToRay(glm::vec2(pixel), cam.screen, cam.view, cam.projection);
    const std::optional<RayHit> hit = world.RayCast(ray.origin, ray.direction);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, shape);
    EXPECT_EQ(hit->colliderUser, 70u);
    // A little to the side the finger is on the board.
    const Ray beside = ScreenPointToRay(glm::vec2(pixel) + glm::vec2(80, 0), cam.screen, cam.view, cam.projection);
    // At this distance the sphere's radius is about 21 pixels, so a shift of 80 clears it and
    // still lands on the floor slab.
    EXPECT_EQ(world.RayCast(beside.origin, beside.direction)->colliderUser, 10u);
}

TEST(ScreenPointToRay, RefusesAnEmptyScreen) {
    const Camera cam;
    EXPECT_THROW(ScreenPointToRay({0, 0}, {0, 960}, cam.view, cam.projection), std::invalid_argument);
    // A projection of all zeros has no inverse, so no ray can be worked out even though the screen
    // size is valid.
    EXPECT_THROW(ScreenPointToRay({0, 0}, {540, 960}, cam.view, glm::mat4(0.0f)), std::invalid_argument);
}

}  // namespace
}  // namespace polyx::test
