#pragma once
// Named handlers: buttons, toggles, input fields, animation events and SendMessage call a
// behaviour's method by name. Each behaviour class lists its handlers once, in one table.
#include "platform/core/value.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace polyx {

/// One entry of a class's handler table: calls the method with the argument converted.
/// Returns false when the argument cannot be converted to what the method takes.
template <class T>
using HandlerFn = std::function<bool(T&, const Value&)>;

namespace handler_detail {
bool ToBool(const Value& v, bool& out);
bool ToInt(const Value& v, int& out);
bool ToFloat(const Value& v, float& out);
bool ToString(const Value& v, std::string& out);
bool ToVec2(const Value& v, glm::vec2& out);
bool ToObject(const Value& v, GameObject*& out);
}  // namespace handler_detail

template <class T> HandlerFn<T> Handler(void (T::*fn)()) {
  return [fn](T& t, const Value&) { (t.*fn)(); return true; };
}
template <class T> HandlerFn<T> Handler(void (T::*fn)(bool)) {
  return [fn](T& t, const Value& v) { bool b; if (!handler_detail::ToBool(v, b)) return false; (t.*fn)(b); return true; };
}
template <class T> HandlerFn<T> Handler(void (T::*fn)(int)) {
  return [fn](T& t, const Value& v) { int i; if (!handler_detail::ToInt(v, i)) return false; (t.*fn)(i); return true; };
}
template <class T> HandlerFn<T> Handler(void (T::*fn)(float)) {
  return [fn](T& t, const Value& v) { float f; if (!handler_detail::ToFloat(v, f)) return false; (t.*fn)(f); return true; };
}
template <class T> HandlerFn<T> Handler(void (T::*fn)(const std::string&)) {
  return [fn](T& t, const Value& v) { std::string s; if (!handler_detail::ToString(v, s)) return false; (t.*fn)(s); return true; };
}
template <class T> HandlerFn<T> Handler(void (T::*fn)(glm::vec2)) {
  return [fn](T& t, const Value& v) { glm::vec2 p; if (!handler_detail::ToVec2(v, p)) return false; (t.*fn)(p); return true; };
}
template <class T> HandlerFn<T> Handler(void (T::*fn)(GameObject*)) {
  return [fn](T& t, const Value& v) { GameObject* o; if (!handler_detail::ToObject(v, o)) return false; (t.*fn)(o); return true; };
}

/// The table of one class: handler name -> method.
template <class T>
class HandlerTable {
 public:
  HandlerTable(std::initializer_list<std::pair<const std::string, HandlerFn<T>>> entries) : entries_(entries) {}

  /// Calls the handler `name` on `self`. Returns false when the class has no such handler.
  bool Call(T& self, std::string_view name, const Value& arg) const {
    auto it = entries_.find(std::string(name));
    if (it == entries_.end()) return false;
    return it->second(self, arg);
  }
  bool Has(std::string_view name) const { return entries_.count(std::string(name)) != 0; }

 private:
  std::unordered_map<std::string, HandlerFn<T>> entries_;
};

}  // namespace polyx
