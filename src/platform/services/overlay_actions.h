#pragma once
// The behaviour on a network overlay's root object: its buttons name handlers that land here, and
// each handler runs what the owning network registered for it.
#include "platform/core/component.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace polyx {

/// Handler name -> what the network does. Shared between the network and its overlay's behaviour;
/// the network empties it when it goes away, so a late click reaches nothing.
using OverlayActionTable = std::map<std::string, std::function<void()>, std::less<>>;

class OverlayActions : public Behaviour {
 public:
  explicit OverlayActions(std::shared_ptr<OverlayActionTable> table) : table_(std::move(table)) {}
  const char* TypeName() const override { return "OverlayActions"; }
  using Behaviour::Invoke;
  /// Runs the action registered for `name`; false when there is none.
  bool Invoke(std::string_view name, const Value& arg) override;

 private:
  std::shared_ptr<OverlayActionTable> table_;  ///< never null
};

}  // namespace polyx
