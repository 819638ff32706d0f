#pragma once
// A banner the advertising client draws over the game.
#include "platform/services/ad_types.h"

namespace polyx {

/// Made by AdNetwork::CreateBanner and owned by the network; the pointer stays valid as long as
/// the network lives. All methods: main thread. The game subscribes to no banner events; a
/// failed load just leaves the banner off screen.
class BannerView {
 public:
  virtual ~BannerView() = default;
  /// Fetches an ad for the banner. Once loaded, the banner is on screen while shown.
  virtual void Load(const AdRequest& request) = 0;
  /// Puts the banner on screen (as soon as it has an ad).
  virtual void Show() = 0;
  /// Takes the banner off screen; Show brings it back.
  virtual void Hide() = 0;
  /// Removes the banner for good; any later call on it does nothing.
  virtual void Destroy() = 0;
  /// The banner is on screen now (for diagnostics and the runner's dump).
  virtual bool visible() const = 0;
};

}  // namespace polyx
