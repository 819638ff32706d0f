#pragma once
// The game's link to an advertising network: a bottom banner and the shared rewarded video.
// Game code sees only this interface; the local stand-in or a phone's client library sits behind it.
#include "platform/services/ad_types.h"
#include "platform/services/banner_view.h"
#include "platform/services/rewarded_video.h"

#include <string>

namespace polyx {

/// All methods are called on the engine's main thread. Events reach their listeners only from
/// Tick, so the game may call any method from inside an event handler.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  /// Starts the client with the app's identity ("ca-app-pub-" + 16 digits + "~" + 10 digits).
  /// Called once by the app before the game starts. Returns false, with a logged error, when the
  /// id is malformed: the network then serves no ads (banners stay empty, loads fail).
  virtual bool Initialize(const std::string& appId) = 0;

  /// A new banner for `adUnitId` ("ca-app-pub-" + 16 digits + "/" + 10 digits) at `position`,
  /// hidden and without an ad until loaded and shown. Owned by the network.
  virtual BannerView* CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;

  /// The application's single rewarded-video object: the same object on every call.
  virtual RewardedVideo& rewardedVideo() = 0;

  /// Called by the app once a frame on the main thread, with the wall time since the last call
  /// (the game's time scale does not slow ads down). Advances loads and the video, then delivers
  /// the queued events.
  virtual void Tick(double realDt) = 0;

  /// Some banner of this network is on screen now (for diagnostics and the runner's dump).
  virtual bool bannerVisible() const = 0;
};

}  // namespace polyx
