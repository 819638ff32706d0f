#pragma once
// A rigid body on a scene object: the physics moves the object; its colliders are those of the
// object and of its descendants that have no rigid body of their own.
#include "platform/core/component.h"

#include <glm/vec3.hpp>

namespace polyx {

enum class ForceMode { Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  const char* TypeName() const override { return "Rigidbody"; }
  void Reflect(FieldVisitor& v) override;

  float mass() const { return mass_; }
  void SetMass(float m);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  /// Kinematic bodies follow their object; switching back to dynamic lets physics take it.
  void SetKinematic(bool on);
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);
  /// True while physics has put the body to rest (it costs next to nothing then); a kinematic
  /// body or one without a physics body is never asleep.
  bool isSleeping() const;
  /// Impulse: changes momentum (divided by mass); VelocityChange: changes velocity directly.
  void AddForce(const glm::vec3& f, ForceMode mode);

  float linearDamping = 0.05f;    ///< velocity lost per second, as a fraction
  float angularDamping = 0.05f;
  bool continuousCollision = false;  ///< swept tests so fast bodies do not pass through walls

  void OnActivated() override;
  void OnDeactivated() override;

 private:
  float mass_ = 1.f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
};

}  // namespace polyx
