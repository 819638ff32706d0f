#pragma once
// Scene objects: a name, a tag, an active flag, a place in the hierarchy, a transform, components.
#include "platform/core/component.h"
#include "platform/core/value.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace polyx {

class World;

/// The turn given by Euler angles in degrees: about z, then x, then y. Scene data, animation
/// keys and GameObject::Rotate all mean this.
glm::quat EulerDegrees(const glm::vec3& degrees);

class GameObject {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return world_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  /// Unique id within the world, never reused.
  uint64_t id() const { return id_; }

  // --- activity -------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  /// Active and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Sets the own flag; components below gain or lose activity (Awake, OnEnable, OnDisable run
  /// at once, routines of deactivated behaviours end).
  void SetActive(bool on);
  /// Marked by World::Destroy; gone at the end of the frame.
  bool destroyed() const { return destroyed_; }

  // --- hierarchy ------------------------------------------------------------
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  /// Moves this object under `parent` (null: the root), appended after its siblings. When
  /// `keepWorld`, the world pose is kept.
  void SetParent(GameObject* parent, bool keepWorld = true);
  /// Depth-first search of the descendants (not this object) for the name.
  GameObject* FindChild(std::string_view name) const;

  // --- transform ------------------------------------------------------------
  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; Touch(); }
  void SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); Touch(); }
  void SetLocalScale(const glm::vec3& s) { localScale_ = s; Touch(); }
  glm::vec3 position() const;
  glm::quat rotation() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  /// Rotates about the object's own axes by Euler angles in degrees (z, then x, then y).
  void Rotate(const glm::vec3& eulerDegrees);
  /// Local to world, including scale.
  glm::mat4 localToWorld() const;
  /// Grows whenever the world pose or scale of this object may have changed: the largest
  /// stamp of this object and its ancestors, each stamped when its own transform or parent is
  /// set. Unchanged, it tells that the pose is still the one last seen, without working it out.
  uint64_t TransformStamp() const;
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  // --- components -----------------------------------------------------------
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// Takes ownership of a component made elsewhere (scene loader).
  Component* Attach(std::unique_ptr<Component> c);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls the handler `name` on every enabled behaviour of this object that has it.
  /// No effect on an inactive object. Returns true when some behaviour handled it.
  bool SendMessage(std::string_view name, const Value& arg = {});

 private:
  friend class World;
  void RefreshActive(bool parentActive);
  void DetachFromParent();
  void Touch();

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  uint64_t id_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  ///< kept up to date by RefreshActive
  bool destroyed_ = false;
  bool inScene_ = false;            ///< lifecycle has begun (World::Begin or Instantiate)
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;  ///< in sibling order; owned by the world
  glm::vec3 localPosition_{0.f};
  glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale_{1.f};
  uint64_t transformStamp_ = 0;  ///< from World::NextTransformStamp when the transform was last set
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace polyx
