// One headless engine frame (World::Frame) of a crowded play field, built through the
// components as the game builds it: the 10 x 14 board and four walls, and 120 shapes of the six
// kinds, each a scene object with a Rigidbody, a collider and a small behaviour that reads its
// body's velocity every Update. Stirred every 60 frames so that they never all fall asleep.

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/audio/null_audio_backend.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/collider.h"
#include "platform/scene/physics_system.h"
#include "platform/scene/rigidbody.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"

namespace polyx {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFramesBetweenStirs = 60;

/// What a shape's behaviour does each frame: looks at how fast its body goes.
class SpeedWatcher : public Behaviour {
 public:
  const char* TypeName() const override { return "SpeedWatcher"; }
  void Awake() override { body = gameObject()->GetComponent<Rigidbody>(); }
  void Update() override { speed = glm::length(body->velocity()); }
  Rigidbody* body = nullptr;  ///< on the same object, set in Awake
  float speed = 0.f;          ///< of the last Update
};

GameObject* AddWall(World& w, GameObject* parent, const char* name, glm::vec3 pos, glm::vec3 size) {
  GameObject* o = w.CreateObject(name, parent);
  o->SetLocalPosition(pos);
  o->AddComponent<BoxCollider>()->size = size;
  return o;
}

// The six kinds, about one unit across; the hull is an eight-sided double pyramid cut flat.
void AddShapeCollider(GameObject* o, int index) {
  switch (index % 6) {
    case 0: o->AddComponent<BoxCollider>()->size = glm::vec3(0.9f); break;
    case 1: o->AddComponent<SphereCollider>()->radius = 0.5f; break;
    case 2: { auto* c = o->AddComponent<CapsuleCollider>(); c->radius = 0.35f; c->height = 1.0f; break; }
    case 3: { auto* c = o->AddComponent<CylinderCollider>(); c->radius = 0.45f; c->height = 0.9f; break; }
    case 4: { auto* c = o->AddComponent<ConeCollider>(); c->radius = 0.5f; c->height = 1.0f; break; }
    default: {
      auto* c = o->AddComponent<ConvexHullCollider>();
      for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
        c->points.push_back({0.5f * std::cos(a), 0.1f, 0.5f * std::sin(a)});
        c->points.push_back({0.2f * std::cos(a), 0.4f, 0.2f * std::sin(a)});
      }
      c->points.push_back({0.0f, -0.5f, 0.0f});
      break;
    }
  }
  auto* col = static_cast<Collider*>(o->components().back().get());
  col->friction = 0.6f;
  col->rollingFriction = 0.05f;
}

void EngineFrameCrowdedBoard(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Prefs prefs;
  Resources resources(Resources::DefaultAssetsDir());
  AudioSystem audio(std::make_unique<NullAudioBackend>());
  World world;
  world.SetPrefs(&prefs);
  world.SetResources(&resources);
  world.SetAudio(&audio);

  GameObject* board = world.CreateObject("board");
  AddWall(world, board, "surface", {0.f, -0.5f, 0.f}, {10.f, 1.f, 14.f});
  GameObject* frame = world.CreateObject("frameGO");
  for (const float side : {-1.0f, 1.0f}) {
    AddWall(world, frame, "wallZ", {side * 5.25f, 1.f, 0.f}, {0.5f, 2.f, 15.f});
    AddWall(world, frame, "wallX", {0.f, 1.f, side * 7.25f}, {11.f, 2.f, 0.5f});
  }
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < count; ++i) {
    const int column = i % 6;
    const int row = (i / 6) % 10;
    const int layer = i / 60;
    GameObject* o = world.CreateObject("shape");
    o->SetLocalPosition({-3.75f + 1.5f * static_cast<float>(column), 0.6f + 1.2f * static_cast<float>(layer),
                         -6.3f + 1.4f * static_cast<float>(row)});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->linearDamping = 0.1f;
    rb->angularDamping = 0.2f;
    rb->continuousCollision = true;
    AddShapeCollider(o, i);
    o->AddComponent<SpeedWatcher>();
    bodies.push_back(rb);
  }
  world.Begin();

  std::mt19937 random(20240601u);
  std::uniform_real_distribution<float> sideways(-4.0f, 4.0f);
  std::uniform_real_distribution<float> upward(0.0f, 2.0f);
  long frames = 0;
  for (auto _ : state) {
    if (frames % kFramesBetweenStirs == 0)
      for (Rigidbody* rb : bodies) rb->AddForce({sideways(random), upward(random), sideways(random)}, ForceMode::VelocityChange);
    world.Frame(kDt, kDt);
    ++frames;
  }
  state.counters["bodies"] = static_cast<double>(world.physics().bodyCount());
}

BENCHMARK(EngineFrameCrowdedBoard)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace polyx
