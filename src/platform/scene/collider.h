#pragma once
// Colliders: the shapes that physics, contacts and ray casts see. A collider belongs to the
// nearest rigid body at or above its object, or, with none, to a static body of its own.
#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

#include <glm/vec3.hpp>

#include <vector>

namespace polyx {


class Collider : public Component {
 public:
  explicit Collider(ColliderKind kind = ColliderKind::Box) : kind(kind) {}
  const char* TypeName() const override;
  void Reflect(FieldVisitor& v) override;

  ColliderKind kind;
  glm::vec3 center{0.f};         ///< offset in the object's own frame
  glm::vec3 size{1.f};           ///< box: full extents
  float radius = 0.5f;           ///< sphere, capsule, cylinder, cone
  float height = 1.f;            ///< capsule, cylinder, cone: along the local y axis
  std::vector<glm::vec3> points; ///< convex hull, in the object's own frame
  float friction = 0.5f;
  float bounciness = 0.f;
  float rollingFriction = 0.f;

  void OnActivated() override;
  void OnDeactivated() override;
  void OnEnabledChanged() override;
};

/// Named kinds for the scene data ("BoxCollider", …): each is a Collider of one kind.
struct BoxCollider : Collider { BoxCollider() : Collider(ColliderKind::Box) {} };
struct SphereCollider : Collider { SphereCollider() : Collider(ColliderKind::Sphere) {} };
struct CapsuleCollider : Collider { CapsuleCollider() : Collider(ColliderKind::Capsule) {} };
struct CylinderCollider : Collider { CylinderCollider() : Collider(ColliderKind::Cylinder) {} };
struct ConeCollider : Collider { ConeCollider() : Collider(ColliderKind::Cone) {} };
struct ConvexHullCollider : Collider { ConvexHullCollider() : Collider(ColliderKind::ConvexHull) {} };

/// What a behaviour learns of a new contact.
struct Collision {
  GameObject* gameObject = nullptr;  ///< the other object (of its rigid body, or its collider's own)
  GameObject* collider = nullptr;    ///< the object of the other's collider that touched
  glm::vec3 point{0.f};              ///< a contact point in world space
};

}  // namespace polyx
