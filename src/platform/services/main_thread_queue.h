#pragma once
// Network events wait here until the engine's main thread delivers them, so that no event handler
// ever runs from inside a call the game made.
#include <functional>
#include <mutex>
#include <vector>

namespace polyx {

class MainThreadQueue {
 public:
  /// Queues `fn` to run at the next Deliver. Any thread.
  void Post(std::function<void()> fn);
  /// Runs, in order, everything posted before this call. What those calls post waits for the next
  /// Deliver, so a handler that asks again cannot loop. Main thread only.
  void Deliver();
  /// Nothing is waiting.
  bool empty() const;

 private:
  mutable std::mutex mutex_;                  ///< guards pending_
  std::vector<std::function<void()>> pending_;  ///< in posting order
};

}  // namespace polyx
