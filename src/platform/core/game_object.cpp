/*
 * Keeps the object tree, poses and activity of scene objects, and passes lifecycle events,
 * routines and timers on to the world. Poses are stored relative to the parent, and world values
 * are worked out on demand by walking up the tree. SetActive and SetParent end in RefreshActive,
 * which caches the combined activity, lets the world run the hooks and then descends to the
 * children. Hooks can therefore run inside these calls and change the tree again.
 */
#include "platform/core/game_object.h"

#include "platform/core/world.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace polyx {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), id_(world.NextObjectId()), transformStamp_(world.NextTransformStamp()) {}

void GameObject::Touch() { transformStamp_ = world_.NextTransformStamp(); }

uint64_t GameObject::TransformStamp() const {
  uint64_t stamp = transformStamp_;
  for (const GameObject* p = parent_; p; p = p->parent_) stamp = std::max(stamp, p->transformStamp_);
  return stamp;
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive && !destroyed_;
  if (now == activeInHierarchy_) return;
  // Stored before the hooks run, so that they see the new state and a nested call compares against
  // it.
  activeInHierarchy_ = now;
  if (inScene_) {
    if (now) world_.OnObjectActivated(this);
    else world_.OnObjectDeactivated(this);
  }
  // A hook above may have changed this object again; children follow its current state.
  const std::vector<GameObject*> kids = children_;
  // Walks a copy because hooks may move children; the parent test skips those that have left.
  for (GameObject* c : kids)
    if (c->parent_ == this) c->RefreshActive(activeInHierarchy_);
}

void GameObject::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
  // Without a fresh stamp, leaving a parent with a higher stamp could make TransformStamp fall.
  Touch();
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // never make a cycle
  // Read before detaching, because the world pose depends on the old parent chain.
  const glm::vec3 wp = position();
  const glm::quat wr = rotation();
  DetachFromParent();
  parent_ = parent;
  Touch();
  if (parent_) parent_->children_.push_back(this);
  // Scale is not adjusted: local scale 1 moved under a parent of scale 2 doubles in size.
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
  }
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// A match deep below the first child wins over a direct child that comes later. Inactive objects
// are found too.
GameObject* GameObject::FindChild(std::string_view name) const {
  for (GameObject* c : children_) {
    if (c->name_ == name) return c;
    if (GameObject* d = c->FindChild(name)) return d;
  }
  return nullptr;
}

// The parent's scale counts: with the parent at x 10 and scale 2, local x 3 gives world x 16.
glm::vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  return glm::vec3(parent_->localToWorld() * glm::vec4(localPosition_, 1.f));
}

glm::quat GameObject::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void GameObject::SetPosition(const glm::vec3& p) {
  Touch();
  if (!parent_) { localPosition_ = p; return; }
  // The reverse of position(): world x 16 under that parent gives local x 3. The parent's matrix
  // must be invertible, so no ancestor may have a zero scale.
  localPosition_ = glm::vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1.f));
}

void GameObject::SetRotation(const glm::quat& q) {
  Touch();
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// The rightmost factor turns a vector first. Angles (0, 90, 90) take the x axis to y by the z
// turn, and the y turn then leaves it there.
glm::quat EulerDegrees(const glm::vec3& e) {
  const glm::quat qz = glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
  const glm::quat qx = glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0));
  return qy * qx * qz;
}

void GameObject::Rotate(const glm::vec3& e) {
  // About the object's own axes.
  SetLocalRotation(localRotation_ * EulerDegrees(e));
}

glm::mat4 GameObject::localToWorld() const {
  glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                glm::scale(glm::mat4(1.f), localScale_);
  return parent_ ? parent_->localToWorld() * m : m;
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Must precede the call to the world, which may run Awake at once, before Attach returns.
  raw->object_ = this;
  components_.push_back(std::move(c));
  world_.OnComponentAttached(raw);
  return raw;
}

bool GameObject::SendMessage(std::string_view name, const Value& arg) {
  if (!activeInHierarchy_ || destroyed_) return false;
  bool handled = false;
  // Index loop: a handler may add components.
  for (size_t i = 0; i < components_.size(); ++i) {
    auto* b = components_[i]->AsBehaviour();
    if (b && b->enabled() && b->Invoke(name, arg)) handled = true;
  }
  return handled;
}

// --- Component ------------------------------------------------------------------

World& Component::world() const { return object_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before Attach there is no object to report to; the stored flag is read at activation.
  if (object_) object_->world().OnComponentEnabledChanged(this);
}

// Needs an attached behaviour, since world() goes through its object.
RoutineId Behaviour::StartRoutine(Routine r) { return world().StartRoutine(this, std::move(r)); }
void Behaviour::StopRoutine(RoutineId id) { world().StopRoutine(id); }
void Behaviour::StopAllRoutines() { world().StopRoutines(this); }
void Behaviour::InvokeRepeating(std::function<void()> fn, float delay, float interval) {
  world().AddTimer(this, std::move(fn), delay, interval, true);
}
void Behaviour::Invoke(std::function<void()> fn, float delay) { world().AddTimer(this, std::move(fn), delay, 0.f, false); }
void Behaviour::CancelInvoke() { world().CancelTimers(this); }

}  // namespace polyx
