#pragma once
// The application's one rewarded-video object: load a video, ask whether one is ready, show it.
#include "platform/services/ad_types.h"
#include "platform/services/rewarded_video_listener.h"

#include <functional>
#include <string>
#include <vector>

namespace polyx {

/// One shared object per ad network (AdNetwork::rewardedVideo() returns the same one on every
/// call), so listeners added once stay subscribed for the whole run. All methods: main thread.
class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;

  /// Subscribes `listener` to the seven events (adding it twice has no further effect). The
  /// listener must be removed before it is destroyed.
  void AddListener(RewardedVideoListener* listener);
  /// Unsubscribes; safe during an event (the removed listener gets no later calls).
  void RemoveListener(RewardedVideoListener* listener);

  /// Starts loading a video for the ad unit `adUnitId`. Every load ends with exactly one
  /// OnRewardedVideoLoaded or OnRewardedVideoFailedToLoad, delivered later from a Tick; a load
  /// asked for while one is under way is answered by that one's event.
  virtual void Load(const AdRequest& request, const std::string& adUnitId) = 0;
  /// True exactly when Show() would play a video now.
  virtual bool IsLoaded() const = 0;
  /// Plays the ready video over the game: OnRewardedVideoOpening and OnRewardedVideoStarted
  /// follow, then, when the player closes it, OnRewardedVideoRewarded (only if earned) and
  /// OnRewardedVideoClosed. Without a ready video: nothing happens and no event comes.
  virtual void Show() = 0;
  /// A video covers the game now (for diagnostics and the runner's dump).
  virtual bool showing() const = 0;

 protected:
  /// Calls `fn` for each subscribed listener, in subscription order; implementations use it to
  /// deliver an event (on the main thread).
  void ForEachListener(const std::function<void(RewardedVideoListener&)>& fn);

 private:
  std::vector<RewardedVideoListener*> listeners_;  ///< no duplicates, no nulls, in subscription order
};

}  // namespace polyx
