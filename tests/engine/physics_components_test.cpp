// Physics through the components: contact begins on both objects, collider switches, the
// kinematic switch, camera rays and colliders that move with their parents.
#include "engine/engine_fixture.h"

#include "platform/scene/render_components.h"

#include <glm/gtc/quaternion.hpp>

namespace polyx::test {
namespace {

using PhysicsComponents = EngineTest;

const char* kBallOnFloor = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [10, 1, 14]}, {"type": "Probe", "label": "floor"}]},
  {"name": "Ball", "position": [0, 2, 0],
   "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}, {"type": "Probe", "label": "ball"}]},
  {"name": "Box", "position": [3, 0.5, 0],
   "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "Probe", "label": "box"}]}
]})";

TEST_F(PhysicsComponents, ContactBeginsOncePerTouchOnBothObjects) {
  Start(kBallOnFloor);
  Seconds(2.f);
  Probe* ball = P("Ball");
  EXPECT_NEAR(Obj("Ball")->position().y, 0.5f, 0.02f) << "resting on the floor";
  ASSERT_EQ(ball->contacts.size(), 1u) << "one begin for one touch, however long it lasts";
  EXPECT_EQ(ball->contacts[0].gameObject, Obj("Floor"));
  EXPECT_EQ(ball->contacts[0].collider, Obj("Floor"));
  EXPECT_NEAR(ball->contacts[0].point.y, 0.f, 0.05f);
  EXPECT_EQ(TraceCount("floor.Collision:Ball"), 1);

  // Lifted and dropped again: a new touch, a new begin.
  Obj("Ball")->SetPosition({0, 2, 0});
  ball->body = Obj("Ball")->GetComponent<Rigidbody>();
  ball->body->SetVelocity({0, 0, 0});
  Seconds(2.f);
  EXPECT_EQ(ball->contacts.size(), 2u);
  EXPECT_EQ(TraceCount("floor.Collision:Ball"), 2);

  // Two dynamic bodies pushed together: both hear of it.
  Obj("Ball")->SetPosition({1.5f, 0.5f, 0});
  Obj("Ball")->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
  Seconds(1.f);
  EXPECT_GE(TraceCount("ball.Collision:Box"), 1);
  EXPECT_EQ(TraceCount("box.Collision:Ball"), TraceCount("ball.Collision:Box"));
}

TEST_F(PhysicsComponents, DisabledBehaviourHearsNoContacts) {
  Start(kBallOnFloor);
  P("Ball")->SetEnabled(false);
  Seconds(2.f);
  EXPECT_TRUE(P("Ball")->contacts.empty());
  EXPECT_EQ(TraceCount("floor.Collision:Ball"), 1);
}

TEST_F(PhysicsComponents, DisabledColliderNeitherHoldsNorIsHit) {
  Start(R"({"objects": [
    {"name": "Shelf", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 0.2, 2]}]},
    {"name": "Ball", "position": [0, 1.6, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]}
  ]})");
  Seconds(1.f);
  EXPECT_NEAR(Obj("Ball")->position().y, 1.6f, 0.03f);
  auto* shelf = Comp<Collider>("Shelf");
  Obj("Ball")->SetActive(false);
  EXPECT_TRUE(world.physics().Raycast({0, 5, 0}, {0, -1, 0}).has_value());
  shelf->SetEnabled(false);
  EXPECT_FALSE(world.physics().Raycast({0, 5, 0}, {0, -1, 0}).has_value());
  shelf->SetEnabled(true);
  EXPECT_TRUE(world.physics().Raycast({0, 5, 0}, {0, -1, 0}).has_value());
  Obj("Ball")->SetActive(true);
  Seconds(0.5f);
  EXPECT_NEAR(Obj("Ball")->position().y, 1.6f, 0.03f);

  shelf->SetEnabled(false);
  Seconds(1.f);
  EXPECT_LT(Obj("Ball")->position().y, -1.f) << "the ball falls once the shelf's collider is off";
}

TEST_F(PhysicsComponents, KinematicBodyHoldsThenFallsWhenMadeDynamic) {
  Start(R"({"objects": [{"name": "Crate", "position": [0, 5, 0],
    "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]})");
  auto* rb = Comp<Rigidbody>("Crate");
  Seconds(1.f);
  EXPECT_NEAR(Obj("Crate")->position().y, 5.f, 1e-4f);
  // A kinematic body follows its object.
  Obj("Crate")->SetPosition({1, 6, 0});
  Frames(1);
  EXPECT_NEAR(Obj("Crate")->position().y, 6.f, 1e-4f);
  auto hit = world.physics().Raycast({1, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 6.5f, 0.01f);

  rb->SetKinematic(false);
  Seconds(0.5f);
  // Free fall from rest: about g t^2 / 2 = 1.2 units in half a second.
  EXPECT_NEAR(Obj("Crate")->position().y, 6.f - 0.5f * 9.81f * 0.25f, 0.15f);
  EXPECT_LT(rb->velocity().y, -4.f);
}

TEST_F(PhysicsComponents, PushesChangeVelocityByMassOrDirectly) {
  Start(R"({"objects": [
    {"name": "Light", "position": [0, 5, 0], "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"}]},
    {"name": "Heavy", "position": [5, 5, 0], "components": [{"type": "Rigidbody", "mass": 4, "useGravity": false}, {"type": "SphereCollider"}]}
  ]})");
  Comp<Rigidbody>("Light")->AddForce({2, 0, 0}, ForceMode::Impulse);
  Comp<Rigidbody>("Heavy")->AddForce({2, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(Comp<Rigidbody>("Light")->velocity().x, 2.f, 1e-4f);
  EXPECT_NEAR(Comp<Rigidbody>("Heavy")->velocity().x, 0.5f, 1e-4f);
  Comp<Rigidbody>("Heavy")->AddForce({0, 0, 1}, ForceMode::VelocityChange);
  EXPECT_NEAR(Comp<Rigidbody>("Heavy")->velocity().z, 1.f, 1e-4f);
}

const char* kPicking = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "Holder", "position": [0, 1, 0], "components": [{"type": "Rigidbody", "isKinematic": true}],
   "children": [{"name": "Part", "position": [0, 0.5, 0], "components": [{"type": "SphereCollider", "radius": 0.5}]}]},
  {"name": "Post", "position": [1.5, 1.5, 2], "components": [{"type": "BoxCollider", "size": [1, 3, 1]}]}
]})";

RaycastHit PickAt(World& w, glm::vec2 pixel) {
  Camera* cam = w.mainCamera();
  EXPECT_NE(cam, nullptr);
  glm::vec3 o, d;
  cam->ScreenPointToRay(pixel, w.input().screenSize(), o, d);
  auto hit = w.physics().Raycast(o, d);
  return hit ? *hit : RaycastHit{};
}

TEST_F(PhysicsComponents, CameraRayHitsTheNearestColliderAndNamesItsBodysObject) {
  Start(kPicking);
  Frames(1);
  EXPECT_EQ(world.mainCamera(), Comp<Camera>("Cam"));
  const glm::vec2 centre(270, 480);

  RaycastHit hit = PickAt(world, centre);
  EXPECT_EQ(hit.gameObject, Obj("Holder")) << "a child's collider belongs to its parent's rigid body";
  EXPECT_EQ(hit.collider, Obj("Part"));
  EXPECT_NEAR(hit.point.y, 2.f, 0.01f) << "top of the sphere, the nearest surface";
  EXPECT_NEAR(hit.distance, 10.f - 2.f - Comp<Camera>("Cam")->nearClip, 0.02f);

  // A static collider names its own object; aiming through WorldToScreenPoint finds it.
  auto px = Comp<Camera>("Cam")->WorldToScreenPoint({1.5f, 3, 2}, world.input().screenSize());
  ASSERT_TRUE(px.has_value());
  hit = PickAt(world, *px);
  EXPECT_EQ(hit.gameObject, Obj("Post"));
  EXPECT_EQ(hit.collider, Obj("Post"));
  EXPECT_NEAR(hit.point.x, 1.5f, 0.02f);
  EXPECT_NEAR(hit.point.z, 2.f, 0.02f);

  // Once the holder is moved away, the centre ray goes through to the ground.
  Obj("Holder")->SetPosition({-5, 1, 0});
  hit = PickAt(world, centre);
  EXPECT_EQ(hit.gameObject, Obj("Ground"));
  EXPECT_NEAR(hit.point.y, 0.f, 0.01f);
}

TEST_F(PhysicsComponents, StaticColliderMovesWithItsParent) {
  Start(R"({"objects": [
    {"name": "Pivot", "children": [{"name": "Arm", "position": [3, 0.5, 0], "components": [{"type": "BoxCollider"}]}]}
  ]})");
  Frames(1);
  auto down = [&](float x, float z) { return world.physics().Raycast({x, 10, z}, {0, -1, 0}); };
  ASSERT_TRUE(down(3, 0).has_value());
  EXPECT_EQ(down(3, 0)->gameObject, Obj("Arm"));

  Obj("Pivot")->Rotate({0, 90, 0});
  const glm::vec3 arm = Obj("Arm")->position();
  EXPECT_NEAR(glm::length(glm::vec2(arm.x, arm.z)), 3.f, 1e-4f);
  EXPECT_FALSE(down(3, 0).has_value()) << "the arm left its old place";
  auto hit = down(arm.x, arm.z);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject, Obj("Arm"));

  // Moved parents also carry the collider through a frame's physics step.
  Obj("Pivot")->SetPosition({0, 2, 0});
  Frames(1);
  hit = down(arm.x, arm.z);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 3.f, 0.01f);
}

TEST_F(PhysicsComponents, DestroyedAndHiddenBodiesLeaveThePhysicsWorld) {
  Start(kBallOnFloor);
  Frames(1);
  const size_t all = world.physics().bodyCount();
  EXPECT_EQ(all, 3u);
  // Hidden and destroyed in the same frame, and destroyed while shown.
  Obj("Box")->SetActive(false);
  world.Destroy(Obj("Box"));
  world.Destroy(Obj("Ball"));
  Frames(2);
  EXPECT_EQ(world.physics().bodyCount(), 1u);
  EXPECT_FALSE(world.physics().Raycast({0, 5, 0}, {0, -1, 0})->gameObject == nullptr);
  EXPECT_EQ(world.physics().Raycast({0, 5, 0}, {0, -1, 0})->gameObject, Obj("Floor"));
}

TEST_F(PhysicsComponents, DestroyingAChildColliderRebuildsItsParentsBody) {
  Start(R"({"objects": [
    {"name": "Holder", "position": [0, 1, 0], "components": [{"type": "Rigidbody", "isKinematic": true}],
     "children": [{"name": "Left", "position": [-1, 0, 0], "components": [{"type": "BoxCollider"}]},
                  {"name": "Right", "position": [1, 0, 0], "components": [{"type": "BoxCollider"}]}]}
  ]})");
  Frames(1);
  ASSERT_TRUE(world.physics().Raycast({-1, 5, 0}, {0, -1, 0}).has_value());
  world.Destroy(Obj("Left"));
  Frames(1);
  EXPECT_FALSE(world.physics().Raycast({-1, 5, 0}, {0, -1, 0}).has_value());
  auto hit = world.physics().Raycast({1, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject, Obj("Holder"));
  EXPECT_EQ(hit->collider, Obj("Right"));
}

TEST_F(PhysicsComponents, ShapesPhysicsCannotTakeAreLeftOutNotThrown) {
  // Shapes grow from nothing when they appear: at zero size they have no body yet, and get one
  // as they grow. A pose that is not a number is an error in the data, logged with the name.
  Start(R"({"objects": [
    {"name": "Seed", "position": [0, 1, 0], "scale": 0, "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
    {"name": "Lost", "position": [5, 1e39, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}
  ]})");
  EXPECT_NO_THROW(Frames(2));
  EXPECT_FALSE(world.physics().Raycast({0, 5, 0}, {0, -1, 0}).has_value());
  EXPECT_TRUE(world.log().HasError("Lost"));
  EXPECT_FALSE(world.log().HasError("Seed"));
  Obj("Seed")->SetLocalScale(glm::vec3(1.f));
  EXPECT_NO_THROW(Frames(1));
  auto hit = world.physics().Raycast({0, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject, Obj("Seed"));
  EXPECT_NEAR(hit->point.y, 1.5f, 0.01f);
}

}  // namespace
}  // namespace polyx::test

namespace polyx::test {
namespace {

// Boxes resting on the floor at yaws of 0 to 87 degrees: their quaternions, read back from
// physics each frame, are unit length only to float rounding, which differs from yaw to yaw.
std::string RestingBoxes(int count) {
  std::string objects = R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";
  for (int i = 0; i < count; ++i)
    objects += R"(, {"name": "Box)" + std::to_string(i) + R"(", "position": [)" + std::to_string(-15 + 3 * (i % 10)) +
               ", 0.5, " + std::to_string(-15 + 3 * (i / 10)) + R"(], "rotation": [0, )" + std::to_string(3 * i) +
               R"(, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})";
  return R"({"objects": [)" + objects + "]}";
}

TEST_F(PhysicsComponents, RestingBodiesStayAsleepUntilSomethingMovesThem) {
  constexpr int kBoxes = 30;
  Start(RestingBoxes(kBoxes));
  Seconds(4.f);  // settled, then two seconds below the sleep speeds
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < kBoxes; ++i) bodies.push_back(Comp<Rigidbody>("Box" + std::to_string(i)));
  for (int i = 0; i < kBoxes; ++i) ASSERT_TRUE(bodies[i]->isSleeping()) << "Box" << i << " at rest";

  // Writing back the pose a body already has is no move: nothing wakes, frame after frame.
  for (int frame = 0; frame < 180; ++frame) {
    Frames(1);
    for (int i = 0; i < kBoxes; ++i)
      ASSERT_TRUE(bodies[i]->isSleeping()) << "Box" << i << " woke in frame " << frame;
  }

  // A real turn, however small, reaches physics: the body wakes and keeps its new pose rather
  // than being put back where it slept.
  GameObject* turned = Obj("Box7");
  const glm::quat before = turned->rotation();
  const glm::quat after = glm::angleAxis(2e-4f, glm::vec3(0, 1, 0)) * before;
  turned->SetRotation(after);
  Frames(1);
  EXPECT_FALSE(bodies[7]->isSleeping());
  // Distance between quaternions (q and -q are the same turn); this turn moves them by 1e-4.
  auto apart = [](const glm::quat& a, const glm::quat& b) {
    return std::min(glm::length(glm::vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w)),
                    glm::length(glm::vec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w)));
  };
  EXPECT_GT(apart(turned->rotation(), before), 5e-5f) << "the turn was undone";
  EXPECT_LT(apart(turned->rotation(), after), 1e-5f);
  EXPECT_TRUE(bodies[6]->isSleeping()) << "a box 3 units away is left alone";
}

}  // namespace
}  // namespace polyx::test
