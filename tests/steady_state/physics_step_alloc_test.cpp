// A physics step of a stirred, crowded board allocates nothing once the board has settled into
// play: no error text built for checks that pass, no per-step lists of touching pairs, no copy
// of the contact list handed to behaviours. This binary counts every operator new.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
#include <random>
#include <vector>

#include "platform/audio/null_audio_backend.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/collider.h"
#include "platform/scene/physics_system.h"
#include "platform/scene/rigidbody.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"

namespace {
long gNewCalls = 0;  // single-threaded test: a plain counter
}

// Counted replacements: new takes from malloc, so delete gives back to free (the compiler cannot
// see that the two belong together).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  ++gNewCalls;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace polyx {
namespace {

constexpr float kDt = 1.f / 60.f;

// Hears every contact begin, as a shape's behaviour does.
class ContactCounter : public Behaviour {
 public:
  const char* TypeName() const override { return "ContactCounter"; }
  void OnCollisionEnter(const Collision&) override { ++*heard; }
  long* heard = nullptr;
};

void AddShapeCollider(GameObject* o, int index) {
  switch (index % 6) {
    case 0: o->AddComponent<BoxCollider>()->size = glm::vec3(1.f); break;
    case 1: o->AddComponent<SphereCollider>()->radius = 0.5f; break;
    case 2: { auto* c = o->AddComponent<CapsuleCollider>(); c->radius = 0.3f; c->height = 1.f; break; }
    case 3: { auto* c = o->AddComponent<CylinderCollider>(); c->radius = 0.5f; c->height = 1.f; break; }
    case 4: { auto* c = o->AddComponent<ConeCollider>(); c->radius = 0.5f; c->height = 1.f; break; }
    default: {
      auto* c = o->AddComponent<ConvexHullCollider>();
      for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.f;
        c->points.push_back({0.5f * std::cos(a), 0.1f, 0.5f * std::sin(a)});
        c->points.push_back({0.2f * std::cos(a), 0.4f, 0.2f * std::sin(a)});
      }
      c->points.push_back({0.f, -0.5f, 0.f});
    }
  }
}

TEST(SteadyStatePhysics, AStepOfAStirredBoardAllocatesNothing) {
  Prefs prefs;
  Resources resources(Resources::DefaultAssetsDir());
  AudioSystem audio(std::make_unique<NullAudioBackend>());
  World world;
  world.SetPrefs(&prefs);
  world.SetResources(&resources);
  world.SetAudio(&audio);

  // The board and its walls under one turning object, the shapes under another, as in the game.
  GameObject* game = world.CreateObject("game");
  GameObject* board = world.CreateObject("board", game);
  auto* surface = board->AddComponent<BoxCollider>();
  surface->size = {10.f, 1.f, 14.f};
  surface->center = {0.f, -0.5f, 0.f};
  GameObject* frame = world.CreateObject("frame", game);
  frame->AddComponent<Rigidbody>()->SetKinematic(true);
  for (const float side : {-1.f, 1.f}) {
    GameObject* alongZ = world.CreateObject("wallZ", frame);
    alongZ->SetLocalPosition({side * 5.25f, 0.5f, 0.f});
    alongZ->AddComponent<BoxCollider>()->size = {0.5f, 1.f, 15.f};
    GameObject* alongX = world.CreateObject("wallX", frame);
    alongX->SetLocalPosition({0.f, 0.5f, side * 7.25f});
    alongX->AddComponent<BoxCollider>()->size = {10.f, 1.f, 0.5f};
  }
  GameObject* shapes = world.CreateObject("shapes", game);
  long heard = 0;
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 60; ++i) {
    GameObject* o = world.CreateObject("shape", shapes);
    o->SetLocalPosition({-3.75f + 1.5f * static_cast<float>(i % 6), 0.5f, -6.3f + 1.4f * static_cast<float>(i / 6)});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->linearDamping = 0.5f;
    rb->angularDamping = 0.8f;
    rb->continuousCollision = true;
    AddShapeCollider(o, i);
    o->AddComponent<ContactCounter>()->heard = &heard;
    bodies.push_back(rb);
  }
  world.Begin();

  std::mt19937 random(7u);
  std::uniform_real_distribution<float> sideways(-3.f, 3.f);
  std::uniform_real_distribution<float> upward(0.f, 1.5f);
  PhysicsSystem& physics = world.physics();
  long steps = 0;
  auto play = [&](int count) {
    long news = 0;
    for (int i = 0; i < count; ++i, ++steps) {
      // Pushes as play gives them: a shape launched hard now and then, small knocks in between.
      if (steps % 30 == 0) {
        Rigidbody* launched = bodies[static_cast<std::size_t>(steps / 30) % bodies.size()];
        launched->AddForce({12.f, 0.5f, 9.f}, ForceMode::VelocityChange);
        for (std::size_t b = 0; b < bodies.size(); b += 7)
          bodies[b]->AddForce({sideways(random), upward(random), sideways(random)}, ForceMode::VelocityChange);
      }
      const long before = gNewCalls;
      physics.Step(kDt);
      news += gNewCalls - before;
    }
    return news;
  };

  const long settling = play(600);  // the pair set and the library's pools grow to the board's size
  const long heardBefore = heard;
  const long inPlay = play(600);
  int asleep = 0;
  for (Rigidbody* rb : bodies) asleep += rb->isSleeping() ? 1 : 0;

  EXPECT_GT(settling, 0) << "the counter sees the allocations of a board filling up";
  EXPECT_EQ(inPlay, 0) << "operator new calls in 600 steps of play";
  EXPECT_GT(heard - heardBefore, 50) << "contacts were handed out meanwhile";
  EXPECT_LT(asleep, static_cast<int>(bodies.size())) << "the board was still moving";
}

}  // namespace
}  // namespace polyx
