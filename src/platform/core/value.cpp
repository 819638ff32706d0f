/*
 * Converts the argument of a message to the type a handler method takes. A converter writes its
 * output only when it returns true, so a Handler wrapper can leave the method uncalled on false.
 * ValueToString also serves ToString as the fallback for kinds other than text.
 */
#include "platform/core/handler_table.h"
#include "platform/core/game_object.h"
#include "platform/core/value.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace polyx {

std::string ValueToString(const Value& v) {
  struct V {
    std::string operator()(std::monostate) const { return "(none)"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    // A stream gives 1.5 where std::to_string would give 1.500000.
    std::string operator()(float f) const { std::ostringstream o; o << f; return o.str(); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(glm::vec2 p) const { std::ostringstream o; o << p.x << "," << p.y; return o.str(); }
    std::string operator()(glm::vec3 p) const { std::ostringstream o; o << p.x << "," << p.y << "," << p.z; return o.str(); }
    std::string operator()(GameObject* g) const { return g ? g->name() : "(null)"; }
  };
  return std::visit(V{}, v);
}

namespace handler_detail {

// Numbers other than int, and text, are refused: the string "true" does not convert.
bool ToBool(const Value& v, bool& out) {
  if (auto* b = std::get_if<bool>(&v)) { out = *b; return true; }
  if (auto* i = std::get_if<int>(&v)) { out = *i != 0; return true; }
  return false;
}

bool ToInt(const Value& v, int& out) {
  if (auto* i = std::get_if<int>(&v)) { out = *i; return true; }
  if (auto* b = std::get_if<bool>(&v)) { out = *b ? 1 : 0; return true; }
  // The cast cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The value must fit in an int.
  if (auto* f = std::get_if<float>(&v)) { out = static_cast<int>(*f); return true; }
  return false;
}

bool ToFloat(const Value& v, float& out) {
  if (auto* f = std::get_if<float>(&v)) { out = *f; return true; }
  if (auto* i = std::get_if<int>(&v)) { out = static_cast<float>(*i); return true; }
  return false;
}

bool ToString(const Value& v, std::string& out) {
  if (auto* s = std::get_if<std::string>(&v)) { out = *s; return true; }
  // A missing argument becomes empty text, not the "(none)" that ValueToString gives.
  if (std::holds_alternative<std::monostate>(v)) { out.clear(); return true; }
  out = ValueToString(v);
  return true;
}

bool ToVec2(const Value& v, glm::vec2& out) {
  if (auto* p = std::get_if<glm::vec2>(&v)) { out = *p; return true; }
  // Keeps x and y and drops z.
  if (auto* p = std::get_if<glm::vec3>(&v)) { out = glm::vec2(*p); return true; }
  return false;
}

bool ToObject(const Value& v, GameObject*& out) {
  if (auto* g = std::get_if<GameObject*>(&v)) { out = *g; return true; }
  // A missing argument reaches the handler as a null object.
  if (std::holds_alternative<std::monostate>(v)) { out = nullptr; return true; }
  return false;
}

}  // namespace handler_detail
}  // namespace polyx
