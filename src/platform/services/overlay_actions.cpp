#include "platform/services/overlay_actions.h"

namespace polyx {

bool OverlayActions::Invoke(std::string_view name, const Value&) {
  auto it = table_->find(name);
  if (it == table_->end() || !it->second) return false;
  // Copy: the action may change the table.
  const std::function<void()> action = it->second;
  action();
  return true;
}

}  // namespace polyx
