#pragma once
// A short jolt of the camera it sits on, eased back afterwards; the time-out starts it.
#include "platform/core/component.h"

#include <glm/vec3.hpp>

namespace polyx {

class SimpleCameraShake : public Behaviour {
 public:
  const char* TypeName() const override { return "SimpleCameraShake"; }
  void Reflect(FieldVisitor& v) override;
  bool Invoke(std::string_view name, const Value& arg) override;
  void Awake() override;
  void Update() override;

  float shakeDuration = 0.5f;   ///< seconds of real time that the jolt lasts
  float shakeMagnitude = 0.1f;  ///< largest offset per frame on each axis, world units
  GameObject* shakeCam = nullptr;  ///< the object whose position is shaken: its own, set at creation
  glm::vec3 startPos{0.f};      ///< position when the shake was asked for; the ease-back target
  bool go = false;              ///< easing back to startPos

  /// Records startPos and starts one more shake routine (a running one is not stopped).
  void StartShake();

 private:
  Routine Shake();
};

}  // namespace polyx
