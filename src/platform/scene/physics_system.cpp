#include "platform/scene/physics_system.h"

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/prefetch.h"
#include "platform/scene/collider.h"
#include "platform/scene/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace polyx {

namespace {

glm::vec3 LossyScale(const GameObject* o) {
  glm::vec3 s(1.f);
  for (; o; o = o->parent()) s *= o->localScale();
  return glm::abs(s);
}

bool Near(const glm::vec3& a, const glm::vec3& b, float eps) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(eps))); }
// A rotation moved when a component of the quaternion did by more than eps (q and -q are the
// same turn). The last pose read back from physics compares equal to itself: a test on the dot
// product would see the rounding of |q|, about 1e-7, as motion, and wake a resting body.
bool Near(const glm::quat& a, const glm::quat& b, float eps) {
  const glm::vec4 va(a.x, a.y, a.z, a.w);
  const glm::vec4 vb(b.x, b.y, b.z, b.w);
  const glm::vec4 same = glm::abs(va - vb);
  const glm::vec4 flipped = glm::abs(va + vb);
  return glm::all(glm::lessThan(same, glm::vec4(eps))) || glm::all(glm::lessThan(flipped, glm::vec4(eps)));
}

ColliderDesc DescribeCollider(const Collider& c, const GameObject* owner) {
  const GameObject* o = c.gameObject();
  const glm::vec3 scale = LossyScale(o);
  ColliderDesc d;
  // The collider's pose in the owner's frame.
  const glm::quat ownerRot = owner->rotation();
  const glm::vec3 worldCenter = glm::vec3(o->localToWorld() * glm::vec4(c.center, 1.f));
  d.localPosition = glm::inverse(ownerRot) * (worldCenter - owner->position());
  d.localRotation = glm::normalize(glm::inverse(ownerRot) * o->rotation());
  const float radial = std::max(scale.x, scale.z);
  switch (c.kind) {
    case ColliderKind::Box: d.kind = ColliderKind::Box; d.size = c.size * scale; break;
    case ColliderKind::Sphere: d.kind = ColliderKind::Sphere; d.size = glm::vec3(c.radius * std::max(radial, scale.y)); break;
    case ColliderKind::Capsule: d.kind = ColliderKind::Capsule; d.size = glm::vec3(c.radius * radial, c.height * scale.y, 0.f); break;
    case ColliderKind::Cylinder: d.kind = ColliderKind::Cylinder; d.size = glm::vec3(c.radius * radial, c.height * scale.y, 0.f); break;
    case ColliderKind::Cone: d.kind = ColliderKind::Cone; d.size = glm::vec3(c.radius * radial, c.height * scale.y, 0.f); break;
    case ColliderKind::ConvexHull:
      d.kind = ColliderKind::ConvexHull;
      for (const glm::vec3& p : c.points) d.points.push_back(p * scale);
      break;
  }
  d.friction = c.friction;
  d.restitution = c.bounciness;
  d.rollingFriction = c.rollingFriction;
  d.spinningFriction = c.rollingFriction;
  d.enabled = c.enabled();
  d.user = o->id();
  return d;
}

// Colliders of the body owned by `owner`: its own and those below it, not crossing into objects
// with a rigid body of their own, active ones only.
void CollectColliders(GameObject* o, GameObject* owner, std::vector<Collider*>& out) {
  if (!o->activeInHierarchy() || o->destroyed()) return;
  if (o != owner && o->GetComponent<Rigidbody>()) return;
  for (auto& c : o->components())
    if (auto* col = dynamic_cast<Collider*>(c.get())) out.push_back(col);
  // A static collider's body holds only the colliders of its own object.
  if (!owner->GetComponent<Rigidbody>()) return;
  for (GameObject* ch : o->children()) CollectColliders(ch, owner, out);
}

// Sum of the scales of the owner and of its colliders' objects: it changes when any of them grows.
glm::vec3 ScaleSignature(const GameObject* owner, const std::vector<Collider*>& cols) {
  glm::vec3 s = LossyScale(owner);
  for (const Collider* c : cols) s += LossyScale(c->gameObject());
  return s;
}

// For a loop over the bodies at place i: asks for the memory ahead in two stages, the body
// record far ahead, then, once it has arrived, its object nearer ahead.
template <typename BodyPointer>
[[gnu::always_inline]] inline void PrefetchAhead(const std::vector<BodyPointer>& ordered, std::size_t i) {
  constexpr std::size_t kBodiesAhead = 8;
  constexpr std::size_t kObjectsAhead = 4;
  if (i + kBodiesAhead < ordered.size()) Prefetch(ordered[i + kBodiesAhead]);
  if (i + kObjectsAhead < ordered.size()) Prefetch(ordered[i + kObjectsAhead]->owner);
}

}  // namespace

bool PhysicsSystem::ById::operator()(const GameObject* a, const GameObject* b) const { return a->id() < b->id(); }

PhysicsSystem::PhysicsSystem(World& world) : world_(world), physics_(std::make_unique<PhysicsWorld>()) {}
PhysicsSystem::~PhysicsSystem() = default;

GameObject* PhysicsSystem::OwnerOf(Collider* c) {
  for (GameObject* o = c->gameObject(); o; o = o->parent())
    if (o->GetComponent<Rigidbody>()) return o;
  return c->gameObject();
}

void PhysicsSystem::MarkDirty(GameObject* owner) {
  if (std::find(dirty_.begin(), dirty_.end(), owner) == dirty_.end()) dirty_.push_back(owner);
}

void PhysicsSystem::SetGravity(const glm::vec3& g) { physics_->SetGravity(g); }

PhysicsSystem::Body* PhysicsSystem::BodyOf(const Rigidbody* rb) {
  FlushDirty();  // a body made active this frame exists before its velocity is set
  auto it = bodies_.find(rb->gameObject());
  return it == bodies_.end() ? nullptr : &it->second;
}
const PhysicsSystem::Body* PhysicsSystem::BodyOf(const Rigidbody* rb) const {
  return const_cast<PhysicsSystem*>(this)->BodyOf(rb);
}

void PhysicsSystem::RemoveBody(GameObject* owner) {
  auto it = bodies_.find(owner);
  if (it == bodies_.end()) return;
  physics_->DestroyBody(it->second.id);
  for (Collider* c : it->second.colliders) byId_.erase(c->gameObject()->id());
  byId_.erase(owner->id());
  bodies_.erase(it);
  orderStale_ = true;
}

const std::vector<PhysicsSystem::Body*>& PhysicsSystem::Ordered() {
  if (orderStale_) {
    ordered_.clear();
    for (auto& [owner, b] : bodies_) ordered_.push_back(&b);
    orderStale_ = false;
  }
  return ordered_;
}

void PhysicsSystem::Rebuild(GameObject* owner) {
  // A body rebuilt while it exists (a collider added, the object grown) keeps its motion.
  glm::vec3 keepVel(0.f), keepAng(0.f);
  if (auto it = bodies_.find(owner); it != bodies_.end() && it->second.rigidbody) {
    keepVel = physics_->LinearVelocity(it->second.id);
    keepAng = physics_->AngularVelocity(it->second.id);
  }
  RemoveBody(owner);
  refused_.erase(owner);
  if (owner->destroyed() || !owner->activeInHierarchy()) return;

  Rigidbody* rb = owner->GetComponent<Rigidbody>();
  if (rb && !rb->enabled()) rb = nullptr;
  std::vector<Collider*> cols;
  CollectColliders(owner, owner, cols);
  if (cols.empty() && !rb) return;

  BodyDesc bd;
  bd.mass = rb ? rb->mass() : 0.f;
  bd.kinematic = rb ? rb->isKinematic() : false;
  bd.useGravity = rb ? rb->useGravity() : false;
  bd.position = owner->position();
  bd.rotation = owner->rotation();
  bd.linearDamping = rb ? rb->linearDamping : 0.f;
  bd.angularDamping = rb ? rb->angularDamping : 0.f;
  bd.continuousCollision = rb ? rb->continuousCollision : false;
  bd.user = owner->id();
  std::vector<ColliderDesc> descs;
  for (Collider* c : cols) descs.push_back(DescribeCollider(*c, owner));

  // A shape shrunk to nothing (growing in as it appears) has no body until it has a size.
  const bool shrunk = std::any_of(cols.begin(), cols.end(), [](const Collider* c) {
    const glm::vec3 s = LossyScale(c->gameObject());
    return std::min({s.x, s.y, s.z}) < 1e-6f;
  });
  if (shrunk) {
    refused_[owner] = ScaleSignature(owner, cols);
    return;
  }
  Body b;
  try {
    b.id = physics_->CreateBody(bd, descs);
  } catch (const std::exception& e) {
    // Bad numbers in the data (a pose or size that is no number): the object stays without a body.
    world_.log().Error("object '" + owner->name() + "' gets no physics body: " + e.what());
    refused_[owner] = ScaleSignature(owner, cols);
    return;
  }
  b.owner = owner;
  b.rigidbody = rb;
  b.colliders = cols;
  b.lastPosition = bd.position;
  b.lastRotation = bd.rotation;
  b.lastScale = LossyScale(owner);
  b.stamp = owner->TransformStamp();
  if (rb && !rb->isKinematic()) {
    if (keepVel != glm::vec3(0.f)) physics_->SetLinearVelocity(b.id, keepVel);
    if (keepAng != glm::vec3(0.f)) physics_->SetAngularVelocity(b.id, keepAng);
  }
  byId_[owner->id()] = owner;
  for (Collider* c : cols) byId_[c->gameObject()->id()] = c->gameObject();
  bodies_[owner] = std::move(b);
  orderStale_ = true;
}

void PhysicsSystem::FlushDirty() {
  while (!dirty_.empty()) {
    std::vector<GameObject*> d;
    d.swap(dirty_);
    for (GameObject* o : d) Rebuild(o);
  }
}

void PhysicsSystem::Sync() {
  FlushDirty();
  if (!refused_.empty()) {
    std::vector<GameObject*> retry;
    for (auto& [owner, signature] : refused_) {
      std::vector<Collider*> cols;
      CollectColliders(owner, owner, cols);
      if (!Near(ScaleSignature(owner, cols), signature, 1e-6f)) retry.push_back(owner);
    }
    for (GameObject* o : retry) Rebuild(o);
  }
  std::vector<GameObject*> rescaled;
  const std::vector<Body*>& ordered = Ordered();
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    PrefetchAhead(ordered, i);
    Body& b = *ordered[i];
    GameObject* owner = b.owner;
    const uint64_t stamp = owner->TransformStamp();
    if (stamp == b.stamp) continue;  // nothing has set its transform or its parents' since
    b.stamp = stamp;
    const glm::vec3 p = owner->position();
    const glm::quat q = owner->rotation();
    if (!Near(p, b.lastPosition, 1e-6f) || !Near(q, b.lastRotation, 1e-6f)) {
      physics_->SetPose(b.id, Pose{p, q});
      b.lastPosition = p;
      b.lastRotation = q;
    }
    if (!Near(LossyScale(owner), b.lastScale, 1e-4f)) rescaled.push_back(owner);
  }
  for (GameObject* o : rescaled) Rebuild(o);
}

void PhysicsSystem::OnObjectDestroyed(GameObject* o) {
  dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), o), dirty_.end());
  refused_.erase(o);
  // Rebuilt now, while every collider they hold is still alive; `o` is marked destroyed, so its
  // colliders are left out.
  std::vector<GameObject*> holders;
  for (auto& [owner, b] : bodies_) {
    if (owner == o) continue;
    for (Collider* c : b.colliders)
      if (c->gameObject() == o) {
        holders.push_back(owner);
        break;
      }
  }
  RemoveBody(o);
  for (GameObject* h : holders) Rebuild(h);
}

void PhysicsSystem::Step(float dt) {
  Sync();
  physics_->Step(dt);
  // Most moving bodies share a parent (the board's shapes sit under one object): its transform
  // is worked out once, not once per body. The arithmetic is SetPosition's and position()'s.
  struct ParentFrame {
    const GameObject* object = nullptr;
    uint64_t stamp = 0;
    glm::mat4 toWorld{1.f};
    glm::mat4 toLocal{1.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::quat toLocalRotation{1.f, 0.f, 0.f, 0.f};
  } frame;
  Pose pose;
  const std::vector<Body*>& ordered = Ordered();
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    PrefetchAhead(ordered, i);
    Body& b = *ordered[i];
    if (!b.rigidbody) continue;
    if (!physics_->MovedInLastStep(b.id, pose)) continue;  // kinematic, or asleep throughout: where it was
    GameObject* owner = b.owner;
    if (const GameObject* parent = owner->parent()) {
      const uint64_t stamp = parent->TransformStamp();
      if (parent != frame.object || stamp != frame.stamp) {
        frame.object = parent;
        frame.stamp = stamp;
        frame.toWorld = parent->localToWorld();
        frame.toLocal = glm::inverse(frame.toWorld);
        frame.rotation = parent->rotation();
        frame.toLocalRotation = glm::inverse(frame.rotation);
      }
      owner->SetLocalPose(glm::vec3(frame.toLocal * glm::vec4(pose.position, 1.f)), frame.toLocalRotation * pose.rotation);
      b.lastPosition = glm::vec3(frame.toWorld * glm::vec4(owner->localPosition(), 1.f));
      b.lastRotation = frame.rotation * owner->localRotation();
    } else {
      owner->SetPosition(pose.position);
      owner->SetRotation(pose.rotation);
      b.lastPosition = owner->position();
      b.lastRotation = owner->rotation();
    }
    b.stamp = owner->TransformStamp();
  }
  Deliver();
}

void PhysicsSystem::Deliver() {
  // Read in place: only a step refills the list, and callbacks (which may deactivate a shape or
  // destroy an object) never step.
  const std::vector<ContactBegin>& begins = physics_->ContactBegins();
  for (const ContactBegin& c : begins) {
    auto a = byId_.find(c.bodyUserA);
    auto b = byId_.find(c.bodyUserB);
    if (a == byId_.end() || b == byId_.end()) continue;
    GameObject* oa = a->second;
    GameObject* ob = b->second;
    auto ca = byId_.find(c.colliderUserA);
    auto cb = byId_.find(c.colliderUserB);
    Collision toA{ob, cb != byId_.end() ? cb->second : ob, c.point};
    Collision toB{oa, ca != byId_.end() ? ca->second : oa, c.point};
    auto send = [](GameObject* o, const Collision& col) {
      if (!o->activeInHierarchy() || o->destroyed()) return;
      for (size_t i = 0; i < o->components().size(); ++i)
        if (auto* bh = o->components()[i]->AsBehaviour(); bh && bh->isActiveAndEnabled())
          bh->OnCollisionEnter(col);
    };
    send(oa, toA);
    send(ob, toB);
  }
}

std::optional<RaycastHit> PhysicsSystem::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) {
  Sync();
  const float limit = maxDistance > 0.f ? maxDistance : std::numeric_limits<float>::infinity();
  auto hit = physics_->RayCast(origin, direction, limit);
  if (!hit) return std::nullopt;
  RaycastHit r;
  auto bo = byId_.find(hit->bodyUser);
  auto co = byId_.find(hit->colliderUser);
  if (bo == byId_.end()) return std::nullopt;
  r.gameObject = bo->second;
  r.collider = co != byId_.end() ? co->second : bo->second;
  r.point = hit->point;
  r.distance = hit->distance;
  return r;
}

void PhysicsSystem::OnRigidbodyChanged(Rigidbody* rb) {
  Body* b = BodyOf(rb);
  if (!b) return;
  physics_->SetKinematic(b->id, rb->isKinematic());
  physics_->SetGravityEnabled(b->id, rb->useGravity());
  physics_->SetMass(b->id, rb->mass());
  if (!rb->isKinematic()) {
    // Physics takes over from where the object stands now.
    b->lastPosition = rb->gameObject()->position();
    b->lastRotation = rb->gameObject()->rotation();
    b->stamp = rb->gameObject()->TransformStamp();
  }
}

void PhysicsSystem::OnColliderEnabledChanged(Collider* c) {
  GameObject* owner = OwnerOf(c);
  auto it = bodies_.find(owner);
  if (it == bodies_.end()) { MarkDirty(owner); return; }
  auto& cols = it->second.colliders;
  auto pos = std::find(cols.begin(), cols.end(), c);
  if (pos == cols.end()) { MarkDirty(owner); return; }
  physics_->SetColliderEnabled(it->second.id, static_cast<uint32_t>(pos - cols.begin()), c->enabled());
}

glm::vec3 PhysicsSystem::Velocity(const Rigidbody* rb) const {
  const Body* b = BodyOf(rb);
  return b ? physics_->LinearVelocity(b->id) : glm::vec3(0.f);
}
void PhysicsSystem::SetVelocity(Rigidbody* rb, const glm::vec3& v) {
  if (Body* b = BodyOf(rb)) physics_->SetLinearVelocity(b->id, v);
}
glm::vec3 PhysicsSystem::AngularVelocity(const Rigidbody* rb) const {
  const Body* b = BodyOf(rb);
  return b ? physics_->AngularVelocity(b->id) : glm::vec3(0.f);
}
bool PhysicsSystem::IsSleeping(const Rigidbody* rb) const {
  const Body* b = BodyOf(rb);
  return b && b->rigidbody && physics_->IsSleeping(b->id);
}
void PhysicsSystem::SetAngularVelocity(Rigidbody* rb, const glm::vec3& w) {
  if (Body* b = BodyOf(rb)) physics_->SetAngularVelocity(b->id, w);
}
void PhysicsSystem::AddForce(Rigidbody* rb, const glm::vec3& f, bool velocityChange) {
  Body* b = BodyOf(rb);
  if (!b) return;
  if (velocityChange) physics_->AddVelocityChange(b->id, f);
  else physics_->AddImpulse(b->id, f);
}

// --- components ------------------------------------------------------------------

void Rigidbody::OnActivated() { world().physics().MarkDirty(gameObject()); }
void Rigidbody::OnDeactivated() { world().physics().MarkDirty(gameObject()); }
void Rigidbody::SetMass(float m) { mass_ = m; world().physics().OnRigidbodyChanged(this); }
void Rigidbody::SetUseGravity(bool on) { useGravity_ = on; world().physics().OnRigidbodyChanged(this); }
void Rigidbody::SetKinematic(bool on) { isKinematic_ = on; world().physics().OnRigidbodyChanged(this); }
glm::vec3 Rigidbody::velocity() const { return world().physics().Velocity(this); }
void Rigidbody::SetVelocity(const glm::vec3& v) { world().physics().SetVelocity(this, v); }
bool Rigidbody::isSleeping() const { return world().physics().IsSleeping(this); }
glm::vec3 Rigidbody::angularVelocity() const { return world().physics().AngularVelocity(this); }
void Rigidbody::SetAngularVelocity(const glm::vec3& w) { world().physics().SetAngularVelocity(this, w); }
void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
  world().physics().AddForce(this, f, mode == ForceMode::VelocityChange);
}

void Collider::OnActivated() { world().physics().MarkDirty(PhysicsSystem::OwnerOf(this)); }
void Collider::OnDeactivated() { world().physics().MarkDirty(PhysicsSystem::OwnerOf(this)); }
void Collider::OnEnabledChanged() { world().physics().OnColliderEnabledChanged(this); }

}  // namespace polyx
