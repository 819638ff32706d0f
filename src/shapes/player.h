#pragma once
// A shape on the board: it grows up, hops now and then, can fall off the edge, is aimed and
// launched like a slingshot, and clears or breeds on contact with other shapes.
#include "platform/core/component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>

namespace polyx {

class Rigidbody;
class LineRenderer;

/// Launch direction relative to the drag.
enum class SnapDir : int { toward = 0, away = 1 };

/// A plane n·x + distance = 0.
struct DragPlane {
  glm::vec3 normal{0.f, 1.f, 0.f};
  float distance = 0.f;
  float SignedDistance(const glm::vec3& p) const;
  /// Where a ray meets the plane in front of its origin; false when parallel or behind.
  bool Raycast(const glm::vec3& origin, const glm::vec3& dir, float& enter) const;
  static DragPlane Through(const glm::vec3& normal, const glm::vec3& point);
};

/// The aim line of a shape: from the shape to where the shot points, in its force's colour.
struct AimLine {
  glm::vec3 from{0.f}, to{0.f};
  glm::vec4 colour{1.f};
  float magPercent = 0.f;  ///< the force as a fraction of the largest, 0 to 1
};

/// Where a finger touches down and lets go, in screen pixels, to launch a shape.
struct AimDrag {
  glm::vec2 down{0.f}, to{0.f};
};

class Player : public Behaviour {
 public:
  const char* TypeName() const override { return "Player"; }
  void Reflect(FieldVisitor& v) override;
  bool Invoke(std::string_view name, const Value& arg) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void Update() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnApplicationFocus(bool focus) override;

  bool objectRemoved = false;     ///< removal has begun; false again at the next activation
  static std::string dontCreate;  ///< name of the last breeding partner recorded
  float childhoodSec = 2.0f;      ///< breeding cooldown of both parents after a birth
  float adultRest = 0.3f;         ///< breeding cooldown at each activation
  std::string objectName;         ///< base of the shape's name; begins with the kind prefix
  std::string destroyParticle;    ///< template of the removal effect
  bool isMature = false;          ///< grown up: gravity on, may breed
  float canMakeChildren = 0.f;    ///< breeding cooldown, counting down while above 0
  float magBase = 15.0f;          ///< largest drag distance that adds force
  float magMultiplier = 2.0f;     ///< force per unit of drag
  glm::vec3 dragPlaneNormal{0.f, 1.f, 0.f};
  SnapDir snapDirection = SnapDir::away;
  bool overrideVelocity = true;   ///< stop the shape dead before launching it
  glm::vec4 noForceColor{1.f, 0.92156863f, 0.015686275f, 1.f};
  glm::vec4 maxForceColor{1.f, 0.f, 0.f, 1.f};
  glm::vec3 forceVector{0.f};     ///< aimed force, horizontal; zero: no shot
  glm::vec3 lineRendererVector{0.f};
  float magPercent = 0.f;         ///< aimed force as a fraction of the largest, 0 to 1
  glm::vec3 touchPos3D{0.f};
  float dragDistance = 0.f;       ///< clamped to 0..magBase
  DragPlane dragPlane;
  glm::vec3 touchRayOrigin{0.f}, touchRayDirection{0.f, 0.f, 1.f};
  glm::vec4 currentColor{1.f, 0.92156863f, 0.015686275f, 1.f};
  LineRenderer* lineRenderer = nullptr;  ///< the aim line; found at set-up
  std::string childObject;        ///< template a birth places
  GameObject* debugSphere = nullptr;  ///< marker shown while ready to breed
  Rigidbody* rb = nullptr;        ///< found at creation

  /// End of the growing animation: grown up, gravity on.
  void setMature();
  /// A finger grabbed the shape: the drag plane through it, the aim line's near end.
  void MouseDown();
  /// The holding finger at screen pixel `pozicija`: aims and draws the line.
  void MouseDrag(glm::vec2 pozicija);
  /// The finger lifted: stops the shape and launches it; a non-zero shot uses a move.
  void MouseUp();
  /// The aim line for the force vector `force` of a drag, with the shape at `pos`.
  AimLine AimLineFor(const glm::vec3& pos, const glm::vec3& force) const;
  /// The force vector of the drag that launches this shape along the board direction `dir` with
  /// `force` (away-snapping shapes fly opposite to the finger's pull).
  glm::vec3 ForceVectorFor(glm::vec3 dir, float force) const;
  /// The drag that launches the shape along `dir` with `force`, as a finger makes it on the
  /// world's screen; none (with `error`) when the shape or its drag point is off the screen.
  std::optional<AimDrag> DragFor(glm::vec3 dir, float force, std::string& error);
  /// Clears the aim and hides the line; no launch.
  void CancelMouse();
  /// The upward hop of an idle shape.
  void AnimIdle();
  /// Below -2 the shape has fallen off the board.
  void CheckFalling();

 private:
  void RemoveObject(bool counting);
  Routine CoRemoveObject(float delay);
  void ShowLine(bool on);
};

}  // namespace polyx
