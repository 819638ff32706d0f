#pragma once
// A small tagged value: the argument of a message, a button handler or an animation event.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <variant>

namespace polyx {

class GameObject;

/// No argument, or one of the few kinds of argument that handlers take.
using Value = std::variant<std::monostate, bool, int, float, std::string, glm::vec2, glm::vec3, GameObject*>;

/// Human-readable form, for error messages and logs.
std::string ValueToString(const Value& v);

}  // namespace polyx
