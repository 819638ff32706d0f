#pragma once
// Components and behaviours: the parts that scene objects are made of.
#include "platform/core/routine.h"
#include "platform/core/value.h"

#include <functional>

#include <cstdint>
#include <string>
#include <string_view>

namespace polyx {

class GameObject;
class Behaviour;
class World;
class FieldVisitor;
struct Collision;

/// A part of a scene object. Owned by its object; created through GameObject::AddComponent or
/// the scene loader.
class Component {
 public:
  virtual ~Component() = default;

  /// The registered type name ("Rigidbody", "GameManager", …); used by scene data and dumps.
  virtual const char* TypeName() const = 0;
  /// Visits the fields that scene data may set and that references bind to.
  virtual void Reflect(FieldVisitor& v) {}

  GameObject* gameObject() const { return object_; }
  World& world() const;

  /// Own enabled flag; a disabled behaviour gets no Update and no messages.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);

  /// Active in hierarchy and enabled.
  bool isActiveAndEnabled() const;

  /// This component as a behaviour, or null: the frame loop asks every component each frame, and
  /// a virtual call is far cheaper than a dynamic_cast.
  virtual Behaviour* AsBehaviour() { return nullptr; }

  // Engine hooks for platform components (physics, rendering): called when the object becomes
  // active or inactive in the hierarchy, whatever the enabled flag.
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  virtual void OnEnabledChanged() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;  ///< never null after AddComponent
  bool enabled_ = true;
  bool awoken_ = false;    ///< Awake has run (behaviours only)
  bool started_ = false;   ///< Start has run (behaviours only)
  bool enableNotified_ = false;  ///< OnEnable ran and OnDisable has not since
  bool destroyed_ = false; ///< its object is being destroyed
  uint64_t order_ = 0;     ///< creation order, for the frame loop
};

/// A component with game logic: lifecycle hooks, per-frame work, named handlers.
class Behaviour : public Component {
 public:
  Behaviour* AsBehaviour() final { return this; }
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnApplicationFocus(bool focus) {}
  virtual void OnApplicationQuit() {}

  /// Calls the named handler of this class with `arg`. Returns false when there is none.
  /// Classes with handlers override this with their HandlerTable.
  virtual bool Invoke(std::string_view name, const Value& arg) { return false; }

  /// Starts a routine owned by this behaviour: it runs at once up to its first wait.
  RoutineId StartRoutine(Routine r);
  /// Ends one routine of this behaviour without running the rest (0 or an ended id: nothing).
  void StopRoutine(RoutineId id);
  /// Ends every routine of this behaviour.
  void StopAllRoutines();
  /// Calls `fn` after `delay` seconds of scaled time, then every `interval` seconds; keeps
  /// running while the object is inactive, ends when it is destroyed or on CancelInvoke.
  void InvokeRepeating(std::function<void()> fn, float delay, float interval);
  /// Calls `fn` once after `delay` seconds of scaled time.
  void Invoke(std::function<void()> fn, float delay);
  /// Ends this behaviour's repeating and delayed calls.
  void CancelInvoke();
};

}  // namespace polyx
