#pragma once
// The game's link to the advertising network: the bottom banner shown while a level is paused,
// won or lost, and the one rewarded video that gives a player stuck on a level a generous retry.
#include "platform/core/component.h"
#include "platform/services/rewarded_video_listener.h"

#include <string>

namespace polyx {

class AdNetwork;
class BannerView;
class RewardedVideo;

class Admanager : public Behaviour, private RewardedVideoListener {
 public:
  const char* TypeName() const override { return "Admanager"; }
  /// Takes the ad unit ids from the service settings, or, for a second Admanager, destroys its
  /// object at once.
  void Awake() override;
  /// Sets the ads going: `rew` cleared, the bottom banner made and loaded, a video requested.
  void Start() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  static Admanager* Instance;  ///< the first Admanager made and not yet destroyed; null otherwise

  BannerView* bannerViewBottom = nullptr;  ///< the bottom banner; null until Start, owned by the network
  RewardedVideo* rewardAd = nullptr;       ///< the network's shared video; null until the first request
  std::string bannerViewCA;                ///< the banner's ad unit id, from the settings at Awake
  std::string rewardAdCA;                  ///< the rewarded video's ad unit id, from the settings at Awake
  bool rew = false;                        ///< a reward was earned and not yet used by a level start
  bool rewardBasedEventHandlersSet = false;  ///< the seven video handlers are subscribed (once a run)

  /// Shows the bottom banner when `s`, hides it otherwise. No effect before Start.
  void BannerViewBottomShow(bool s);
  /// Loads a rewarded video (the first call subscribes the seven handlers). Main thread.
  void requestNewReward();
  /// A rewarded video is ready to be shown now (false before the first request).
  bool RewardLoaded() const;

  // The video's seven events, delivered by the network on the main thread.
  void HandleRewardBasedVideoLoaded();
  /// Tells the player "Rewarded video not available...".
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  /// An amount above 0 grants the retry: stuckCounter 0, `rew` set. Anything else changes nothing.
  void HandleRewardBasedVideoRewarded(double amount, const std::string& type);
  /// With `rew`: the retry 1.5 s later; without: the lost panel.
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  /// Waits `delay` seconds of game time, tells the player "Starting rewarded level..." and plays
  /// the lost level again.
  Routine AwInit(float delay);

 private:
  AdNetwork* Network() const;
  void DestroyBanner();

  void OnRewardedVideoLoaded() override { HandleRewardBasedVideoLoaded(); }
  void OnRewardedVideoFailedToLoad(const std::string& m) override { HandleRewardBasedVideoFailedToLoad(m); }
  void OnRewardedVideoOpening() override { HandleRewardBasedVideoOpened(); }
  void OnRewardedVideoStarted() override { HandleRewardBasedVideoStarted(); }
  void OnRewardedVideoRewarded(const AdReward& r) override { HandleRewardBasedVideoRewarded(r.amount, r.type); }
  void OnRewardedVideoClosed() override { HandleRewardBasedVideoClosed(); }
  void OnRewardedVideoLeftApplication() override { HandleRewardBasedVideoLeftApplication(); }

  bool duplicate_ = false;  ///< this object is a second Admanager and removes itself: it does nothing
};

}  // namespace polyx
