/*
 * Hands callbacks from any thread to the main one; Deliver takes the list under the lock but runs
 * it unlocked, so a callback may Post without deadlock.
 */
#include "platform/services/main_thread_queue.h"

namespace polyx {

void MainThreadQueue::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back(std::move(fn));
}

void MainThreadQueue::Deliver() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(pending_);
  }
  for (auto& fn : batch) fn();
}

bool MainThreadQueue::empty() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.empty();
}

}  // namespace polyx
