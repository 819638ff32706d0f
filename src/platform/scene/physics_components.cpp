/*
 * Passes the data fields of rigid bodies and colliders to a field visitor under fixed names. A
 * collider's kind is not visited but decides which shape fields are, so it must be set before
 * Reflect runs.
 */
#include "platform/core/field_visitor.h"
#include "platform/scene/collider.h"
#include "platform/scene/rigidbody.h"

namespace polyx {

// Hands over the members themselves, not the setters, so a value written here does not reach the
// physics body as SetMass would.
void Rigidbody::Reflect(FieldVisitor& v) {
  v.Field("mass", mass_);
  v.Field("useGravity", useGravity_);
  v.Field("isKinematic", isKinematic_);
  v.Field("linearDamping", linearDamping);
  v.Field("angularDamping", angularDamping);
  v.Field("continuousCollision", continuousCollision);
}

const char* Collider::TypeName() const {
  switch (kind) {
    case ColliderKind::Box: return "BoxCollider";
    case ColliderKind::Sphere: return "SphereCollider";
    case ColliderKind::Capsule: return "CapsuleCollider";
    case ColliderKind::Cylinder: return "CylinderCollider";
    case ColliderKind::Cone: return "ConeCollider";
    case ColliderKind::ConvexHull: return "ConvexHullCollider";
  }
  return "Collider";
}

void Collider::Reflect(FieldVisitor& v) {
  v.Field("center", center);
  switch (kind) {
    case ColliderKind::Box: v.Field("size", size); break;
    case ColliderKind::Sphere: v.Field("radius", radius); break;
    case ColliderKind::Capsule:
    case ColliderKind::Cylinder:
    case ColliderKind::Cone:
      v.Field("radius", radius);
      v.Field("height", height);
      break;
    // Points travel as a flat x, y, z list and are rebuilt from whatever the visitor leaves in it.
    case ColliderKind::ConvexHull: {
      std::vector<float> flat;
      for (const glm::vec3& p : points) { flat.push_back(p.x); flat.push_back(p.y); flat.push_back(p.z); }
      v.Field("points", flat);
      points.clear();
      // Leftover floats are dropped: seven values give two points.
      for (size_t i = 0; i + 2 < flat.size(); i += 3) points.emplace_back(flat[i], flat[i + 1], flat[i + 2]);
      break;
    }
  }
  v.Field("friction", friction);
  v.Field("bounciness", bounciness);
  v.Field("rollingFriction", rollingFriction);
}

}  // namespace polyx
