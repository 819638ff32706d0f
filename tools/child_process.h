#pragma once
// Work in a copy of this process: one game per process is all the engine allows, and a copy
// leaves nothing behind in the caller.
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace polyx {

/// Runs `work` in a forked child and returns the text it produced; no value when the child
/// could not be made or died without finishing.
std::optional<std::string> RunInChild(const std::function<std::string()>& work);

/// A child started by StartChild: its pid and the read end of its pipe.
struct Child {
  pid_t pid = -1;
  int fd = -1;
};

/// Starts `work` in a forked child; the text it returns is read by FinishChild.
std::optional<Child> StartChild(const std::function<std::string()>& work);
/// Reads the child's text to the end and reaps it; no value when it died without finishing.
std::optional<std::string> FinishChild(const Child& c);

}  // namespace polyx

#include <deque>
#include <vector>

namespace polyx {

/// Runs works in child processes, at most `jobs` at once; each one's text goes to its `done`,
/// which may add more works.
class ChildPool {
 public:
  explicit ChildPool(int jobs) : jobs_(jobs < 1 ? 1 : jobs) {}
  using Work = std::function<std::string()>;
  using Done = std::function<void(const std::optional<std::string>&)>;
  /// Queues a work.
  void Add(Work work, Done done) { queue_.push_back({std::move(work), std::move(done)}); }
  /// Runs until every work queued (also from a `done`) has ended. False when a child could not
  /// be started (the works not started are dropped).
  bool Run();

 private:
  struct Task {
    Work work;
    Done done;
  };
  int jobs_;                 ///< most children at once, >= 1
  std::deque<Task> queue_;   ///< works not started yet
};

}  // namespace polyx
