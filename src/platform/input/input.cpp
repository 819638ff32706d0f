#include "platform/input/input.h"

#include <algorithm>

namespace polyx {

void TouchTracker::Reset() {
  pending_.clear();
  down_.clear();
  order_.clear();
}

std::vector<Touch> TouchTracker::NextFrame() {
  // One event per finger this frame; later events of the same finger wait for later frames.
  std::vector<Touch> events;
  std::vector<int> seen;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (std::find(seen.begin(), seen.end(), it->fingerId) != seen.end()) { ++it; continue; }
    seen.push_back(it->fingerId);
    events.push_back(*it);
    it = pending_.erase(it);
  }

  std::vector<Touch> out;
  // Fingers already down: their event, or Stationary where they sent none.
  for (int f : order_) {
    auto ev = std::find_if(events.begin(), events.end(), [f](const Touch& t) { return t.fingerId == f; });
    if (ev == events.end()) {
      out.push_back({f, TouchPhase::Stationary, down_[f]});
      continue;
    }
    Touch t = *ev;
    events.erase(ev);
    if (t.phase == TouchPhase::Began) t.phase = TouchPhase::Moved;  // a second "down" is a move
    out.push_back(t);
    down_[f] = t.position;
  }
  // New fingers: only a Began starts a touch; other events of fingers that are not down are dropped.
  for (const Touch& t : events) {
    if (t.phase != TouchPhase::Began) continue;
    out.push_back(t);
    down_[t.fingerId] = t.position;
    order_.push_back(t.fingerId);
  }
  for (const Touch& t : out) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      down_.erase(t.fingerId);
      order_.erase(std::remove(order_.begin(), order_.end(), t.fingerId), order_.end());
    }
  }
  return out;
}

}  // namespace polyx
