#pragma once
// The seven events of the shared rewarded video, as the game subscribes to them.
#include "platform/services/ad_types.h"

#include <string>

namespace polyx {

/// Receives the rewarded video's events. Every call arrives on the engine's main thread from the
/// ad network's Tick, never from inside a call the game made on the network, so a handler may
/// change scene objects and call the network again.
class RewardedVideoListener {
 public:
  virtual ~RewardedVideoListener() = default;
  /// A video finished loading; IsLoaded() is true now.
  virtual void OnRewardedVideoLoaded() = 0;
  /// A load ended without a video; `message` says why, for people (the game need not read it).
  virtual void OnRewardedVideoFailedToLoad(const std::string& message) = 0;
  /// Show() opened the video over the game.
  virtual void OnRewardedVideoOpening() = 0;
  /// Playback began.
  virtual void OnRewardedVideoStarted() = 0;
  /// The player earned the reward; arrives before OnRewardedVideoClosed of the same showing.
  virtual void OnRewardedVideoRewarded(const AdReward& reward) = 0;
  /// The video was closed. Always follows a shown video, with or without a reward.
  virtual void OnRewardedVideoClosed() = 0;
  /// The player left the app from the video (for instance to a store page).
  virtual void OnRewardedVideoLeftApplication() = 0;
};

}  // namespace polyx
