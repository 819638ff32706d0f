#include "platform/services/rewarded_video.h"

#include <algorithm>

namespace polyx {

void RewardedVideo::AddListener(RewardedVideoListener* listener) {
  if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  listeners_.push_back(listener);
}

void RewardedVideo::RemoveListener(RewardedVideoListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void RewardedVideo::ForEachListener(const std::function<void(RewardedVideoListener&)>& fn) {
  // A handler may add or remove listeners: walk a copy, skipping any removed meanwhile.
  const std::vector<RewardedVideoListener*> snapshot = listeners_;
  for (RewardedVideoListener* l : snapshot)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) fn(*l);
}

}  // namespace polyx
