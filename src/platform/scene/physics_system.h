#pragma once
// Ties rigid bodies and colliders on scene objects to the physics world: builds bodies when
// objects become active, keeps poses in step both ways, and delivers contact-begin events.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace polyx {

class World;
class GameObject;
class Rigidbody;
class Collider;
class PhysicsWorld;

struct RaycastHit {
  GameObject* gameObject = nullptr;  ///< the object of the hit collider's rigid body, or the collider's own
  GameObject* collider = nullptr;    ///< the object that carries the hit collider
  glm::vec3 point{0.f};
  float distance = 0.f;
};

class PhysicsSystem {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem();

  /// One fixed step: pushes moved objects to physics, steps, writes dynamic bodies back, then
  /// calls OnCollisionEnter on the behaviours of both objects of every new touching pair.
  void Step(float dt);
  /// The nearest enabled collider along the ray (no distance limit when maxDistance <= 0).
  std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = 0.f);
  void SetGravity(const glm::vec3& g);
  /// Bodies in the physics world now (for tests and dumps).
  size_t bodyCount() const { return bodies_.size(); }
  /// The physics world underneath, to look at (benchmarks mirror its bodies).
  const PhysicsWorld& bodies() const { return *physics_; }

  // Called by the components.
  void MarkDirty(GameObject* owner);
  void OnRigidbodyChanged(Rigidbody* rb);
  void OnColliderEnabledChanged(Collider* c);
  glm::vec3 Velocity(const Rigidbody* rb) const;
  void SetVelocity(Rigidbody* rb, const glm::vec3& v);
  glm::vec3 AngularVelocity(const Rigidbody* rb) const;
  bool IsSleeping(const Rigidbody* rb) const;
  void SetAngularVelocity(Rigidbody* rb, const glm::vec3& w);
  void AddForce(Rigidbody* rb, const glm::vec3& f, bool velocityChange);
  /// The object that owns the body a collider belongs to.
  static GameObject* OwnerOf(Collider* c);

  /// Brings the bodies up to date with the objects (done before every step and ray cast).
  void Sync();
  /// Called by the world just before it frees a destroyed object: forgets the object's body and
  /// rebuilds, without the object's colliders, any body of an ancestor that held them.
  void OnObjectDestroyed(GameObject* o);

 private:
  struct Body {
    uint32_t id = 0;
    GameObject* owner = nullptr;
    Rigidbody* rigidbody = nullptr;         ///< null for a static body
    std::vector<Collider*> colliders;       ///< in the order given to physics
    glm::vec3 lastPosition{0.f};            ///< pose last written to or read from physics
    glm::quat lastRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 lastScale{1.f};
    uint64_t stamp = 0;  ///< the owner's TransformStamp when those were taken
  };

  void Rebuild(GameObject* owner);
  void FlushDirty();
  void RemoveBody(GameObject* owner);
  Body* BodyOf(const Rigidbody* rb);
  const Body* BodyOf(const Rigidbody* rb) const;
  void Deliver();

  World& world_;
  std::unique_ptr<PhysicsWorld> physics_;
  struct ById { bool operator()(const GameObject* a, const GameObject* b) const; };
  std::map<GameObject*, Body, ById> bodies_;  ///< by owner object, in creation order (deterministic)
  std::vector<GameObject*> dirty_;               ///< owners whose body must be rebuilt
  std::unordered_map<uint64_t, GameObject*> byId_;  ///< object id -> object, for contacts and hits
  /// Owners left without a body (shrunk to nothing, or refused by physics) -> the sum of their
  /// colliders' scales then; tried again once that changes.
  std::map<GameObject*, glm::vec3, ById> refused_;
};

}  // namespace polyx
