#pragma once
// The ad network that runs here without any network: a house-ad banner for Polyx and a rewarded
// "video" drawn by the game's own widgets, with loads that take a short wall-clock delay.
#include "platform/services/ad_network.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/service_settings.h"

#include <memory>
#include <string>
#include <vector>

namespace polyx {

class World;
class LocalBannerView;
class LocalRewardedVideo;

class LocalAdNetwork : public AdNetwork {
 public:
  /// Builds the video screen in `world` at once (inactive). The network must not be used after
  /// the world is gone; it may be destroyed before or after the world.
  LocalAdNetwork(World& world, LocalAdSettings settings);
  ~LocalAdNetwork() override;

  bool Initialize(const std::string& appId) override;
  BannerView* CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  RewardedVideo& rewardedVideo() override;
  void Tick(double realDt) override;
  bool bannerVisible() const override;

  /// False: the network cannot be reached, as without a connection; loads under way and later
  /// ones fail (the video with a message). Main thread; the command line's `--ads-offline`.
  void SetReachable(bool reachable) { settings_.reachable = reachable; }
  bool reachable() const { return settings_.reachable; }
  /// The amount that later earned rewards carry (0 or less: a reward that grants nothing).
  void SetRewardAmount(double amount) { settings_.rewardAmount = amount; }
  const LocalAdSettings& settings() const { return settings_; }
  /// Initialize succeeded.
  bool initialized() const { return initialized_; }

  // For the network's own banner and video.
  World& world() const { return world_; }
  MainThreadQueue& queue() { return queue_; }
  /// Logs a warning for a test-device entry of the wrong form (the local network serves only its
  /// house ad, so the list has no other effect).
  void CheckRequest(const AdRequest& request) const;

 private:
  World& world_;
  LocalAdSettings settings_;        ///< as read, changed by the setters
  bool initialized_ = false;        ///< Initialize got a well-formed app id
  MainThreadQueue queue_;           ///< events waiting for the next Tick
  std::vector<std::unique_ptr<LocalBannerView>> banners_;  ///< every banner made, destroyed ones too
  std::unique_ptr<LocalRewardedVideo> video_;              ///< the one shared video; never null
};

}  // namespace polyx
