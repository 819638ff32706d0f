/*
 * Jitters an object for a set time, then eases it back to where it stood. StartShake stores the
 * position and starts the routine, which moves the object while go is false; when the time is up
 * the routine sets go, and Update takes over until startPos is nearly reached.
 */
#include "effects/simple_camera_shake.h"

#include "platform/core/field_visitor.h"
#include "platform/core/handler_table.h"
#include "platform/core/world.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace polyx {

void SimpleCameraShake::Reflect(FieldVisitor& v) {
  v.Field("shakeDuration", shakeDuration);
  v.Field("shakeMagnitude", shakeMagnitude);
}

bool SimpleCameraShake::Invoke(std::string_view name, const Value& arg) {
  static const HandlerTable<SimpleCameraShake> table{{"StartShake", Handler(&SimpleCameraShake::StartShake)}};
  return table.Call(*this, name, arg);
}

void SimpleCameraShake::Awake() { shakeCam = gameObject(); }

void SimpleCameraShake::StartShake() {
  startPos = shakeCam->position();
  StartRoutine(Shake());
}

Routine SimpleCameraShake::Shake() {
  go = false;
  float elapsedTime = 0.f;
  while (elapsedTime < shakeDuration) {
    elapsedTime += world().time().unscaledDeltaTime;
    const float percentComplete = elapsedTime / shakeDuration;
    // Full strength for the first three quarters, then a linear fall to 0: at 0.875 of the
    // duration the damper is 0.5.
    const float damper = 1.f - std::clamp(4.f * percentComplete - 3.f, 0.f, 1.f);
    const float x = (2.f * world().random().Value() - 1.f) * shakeMagnitude * damper;
    const float y = (2.f * world().random().Value() - 1.f) * shakeMagnitude * damper;
    // Offsets add to the current position, so they accumulate and the ease-back is needed.
    const glm::vec3 p = shakeCam->position();
    shakeCam->SetPosition({p.x + x, p.y + y, p.z});
    co_await NextFrame();
  }
  go = true;
}

void SimpleCameraShake::Update() {
  if (!go) return;
  const glm::vec3 p = shakeCam->position();
  const glm::vec3 n = p + (startPos - p) * 0.1f;
  shakeCam->SetPosition(n);
  const glm::vec3 d = n - startPos;
  // Each step covers a tenth of the remaining distance and would approach the target without end,
  // so it stops within 0.01 units (0.0001 squared).
  if (glm::dot(d, d) < 0.0001f) go = false;
}

}  // namespace polyx
