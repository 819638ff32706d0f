#pragma once
// A headless engine for the engine-layer tests: a world with in-memory preferences, the null
// audio back end, the platform's component types plus the test behaviour `Probe`, and frames of
// 1/60 s. Probe writes what happens to it into a trace, so tests can check the order of events.
#include "platform/audio/null_audio_backend.h"
#include "platform/core/field_visitor.h"
#include "platform/core/handler_table.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/collider.h"
#include "platform/scene/physics_system.h"
#include "platform/scene/rigidbody.h"
#include "platform/scene/scene_loader.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace polyx::test {

/// What happened, in order: "label.Event" entries.
std::vector<std::string>& Trace();
/// Index of the first entry equal to `entry`, or -1.
int TraceIndex(const std::string& entry);
/// How many entries equal `entry`.
int TraceCount(const std::string& entry);

/// A behaviour that records its lifecycle and offers a few handlers and fields to bind.
class Probe : public Behaviour {
 public:
  using Behaviour::Invoke;
  const char* TypeName() const override { return "Probe"; }
  void Reflect(FieldVisitor& v) override;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnCollisionEnter(const Collision& c) override;
  bool Invoke(std::string_view name, const Value& arg) override;

  // Handlers.
  void Ping();
  void SetNumber(int n);
  void OnText(const std::string& s);
  void OnToggle(bool on);

  std::string label = "probe";           ///< prefix of its trace entries
  bool traceFrames = false;              ///< also trace Update and LateUpdate
  GameObject* partner = nullptr;         ///< bound by the naming rule
  std::vector<GameObject*> slot;         ///< slot_0, slot_1, …
  Rigidbody* body = nullptr;             ///< the Rigidbody on the object named "body"

  int pings = 0;
  int number = 0;
  std::string text;
  std::vector<bool> toggles;
  std::vector<Collision> contacts;
  bool partnerBoundAtAwake = false;
  std::function<void(Probe&)> onAwake, onUpdate, onLateUpdate, onStart;
  std::function<void(Probe&, const Collision&)> onCollision;

 private:
  void Note(const std::string& what) const;
  static const HandlerTable<Probe> kHandlers;
};

class EngineTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.f / 60.f;

  EngineTest();
  void SetUp() override { Trace().clear(); }

  /// Loads scene JSON; fails the test on any loader error.
  void Load(const std::string& json);
  /// Loads and returns the loader's errors.
  std::vector<std::string> LoadWithErrors(const std::string& json);
  /// Load + Begin.
  void Start(const std::string& json) { Load(json); world.Begin(); }
  void Frames(int n, float dt = kDt);
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }

  GameObject* Obj(const std::string& name) const;
  template <class T>
  T* Comp(const std::string& name) const {
    GameObject* o = Obj(name);
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  Probe* P(const std::string& name) const { return Comp<Probe>(name); }

  Prefs prefs;
  Resources resources;
  AudioSystem audio;
  World world;
  ComponentRegistry registry;
  SceneData scene;
};

}  // namespace polyx::test
