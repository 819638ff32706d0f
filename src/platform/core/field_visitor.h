#pragma once
// Fields of a component, visited by name: the scene loader sets them from scene data and binds
// references by the naming rule (a field refers to the scene object named exactly as the field;
// an element i of an array field to the object named FIELD_i).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <string>
#include <vector>

namespace polyx {

class GameObject;
class Component;

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Field(const char* name, bool& v) = 0;
  virtual void Field(const char* name, int& v) = 0;
  virtual void Field(const char* name, float& v) = 0;
  virtual void Field(const char* name, std::string& v) = 0;
  virtual void Field(const char* name, glm::vec2& v) = 0;
  virtual void Field(const char* name, glm::vec3& v) = 0;
  /// Colours (r, g, b, a).
  virtual void Field(const char* name, glm::vec4& v) = 0;
  virtual void Field(const char* name, std::vector<std::string>& v) = 0;
  virtual void Field(const char* name, std::vector<float>& v) = 0;

  /// A reference to a scene object.
  virtual void Ref(const char* name, GameObject*& v) = 0;
  /// An array of references: FIELD_0, FIELD_1, … up to the first missing one.
  virtual void RefArray(const char* name, std::vector<GameObject*>& v) = 0;

  /// A reference to a component of type T on the object named as the field.
  template <class T>
  void Ref(const char* name, T*& v) {
    ComponentRef(name, [&v](GameObject* o) { v = o ? FindComponentOn<T>(o) : nullptr; });
  }
  /// An array of component references.
  template <class T>
  void RefArray(const char* name, std::vector<T*>& v) {
    ComponentRefArray(name, [&v](const std::vector<GameObject*>& objs) {
      v.clear();
      for (GameObject* o : objs) v.push_back(o ? FindComponentOn<T>(o) : nullptr);
    });
  }

 protected:
  virtual void ComponentRef(const char* name, const std::function<void(GameObject*)>& assign) = 0;
  virtual void ComponentRefArray(const char* name, const std::function<void(const std::vector<GameObject*>&)>& assign) = 0;

 private:
  template <class T>
  static T* FindComponentOn(GameObject* o);
};

}  // namespace polyx

#include "platform/core/game_object.h"

template <class T>
T* polyx::FieldVisitor::FindComponentOn(GameObject* o) {
  return o->GetComponent<T>();
}
