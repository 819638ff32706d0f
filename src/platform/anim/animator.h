#pragma once
// Animators: clips from the scene data move, scale, turn and fade their object and fire events
// that call a named method on the object's behaviours. States switch on named triggers.
#include "platform/core/component.h"
#include "platform/core/world.h"

#include <glm/gtc/quaternion.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace polyx {

struct AnimKey {
  float time = 0.f;
  glm::vec4 value{0.f};  ///< as many components as the property has
};

struct AnimTrack {
  enum class Property { Position, Scale, Rotation, Alpha, Colour };
  Property property = Property::Position;
  std::vector<AnimKey> keys;  ///< by ascending time; values between keys are interpolated
};

struct AnimEvent {
  float time = 0.f;
  std::string method;  ///< called on the object's behaviours
  Value arg;
};

struct AnimClip {
  std::string name;
  float length = 1.f;  ///< seconds, > 0
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;  ///< by ascending time
};

struct AnimState {
  std::string name;
  std::string clip;
  std::string next;  ///< state that follows when a non-looping clip ends (empty: hold the end)
};

struct AnimController {
  std::string name;
  std::string defaultState;
  std::vector<AnimState> states;
  std::map<std::string, std::string> triggers;  ///< trigger name -> state name
};

/// Every clip and controller of the scene data.
struct AnimationLibrary {
  std::map<std::string, AnimClip> clips;
  std::map<std::string, AnimController> controllers;
};

class Animator : public Component, public Tickable {
 public:
  ~Animator() override;
  const char* TypeName() const override { return "Animator"; }
  void Reflect(FieldVisitor& v) override;

  std::string controller;      ///< name of the controller in the library
  bool unscaledTime = false;   ///< animate in real frame time (panels that move while paused)
  float speed = 1.f;

  /// Restarts `state` from its beginning; "" restarts the current state.
  void Play(const std::string& state = "");
  /// Switches to the state bound to the trigger, from its beginning. Unknown triggers are logged.
  void SetTrigger(const std::string& trigger);
  const std::string& currentState() const { return state_; }
  /// Seconds into the current state's clip.
  float stateTime() const { return time_; }
  /// The current state's clip has ended and holds its last pose.
  bool finished() const { return finished_; }
  /// Goes on from `time` seconds into `state` (finished: holding its last pose), as another
  /// animator stood; the pose of that moment is applied and no event before it fires.
  void Resume(const std::string& state, float time, bool finished);

  /// Set by the scene loader.
  void SetLibrary(std::shared_ptr<const AnimationLibrary> lib) { library_ = std::move(lib); }

  void OnActivated() override;
  void Tick(TickPhase phase, const Time& time) override;

 private:
  const AnimClip* Clip() const;
  const AnimController* Controller() const;
  void Apply(const AnimClip& clip, float t);
  /// Calls the events in (from, to] ([from, to] when fresh). Returns false when one of them
  /// switched or restarted this animator; the rest are then not called.
  bool FireEvents(const AnimClip& clip, float from, float to);
  void Enter(const std::string& state);

  std::shared_ptr<const AnimationLibrary> library_;
  std::string state_;         ///< current state name
  float time_ = 0.f;          ///< seconds into the current clip
  bool fresh_ = true;         ///< no tick yet in this state: events at time 0 are still due
  unsigned entries_ = 0;      ///< counts Enter calls, so a tick sees an event restart its state
  bool finished_ = false;
  bool registered_ = false;
  bool restCaptured_ = false;
  glm::vec3 restPosition_{0.f};
  glm::vec3 restScale_{1.f};
  glm::quat restRotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec4 restColour_{1.f};
};

}  // namespace polyx
