#pragma once
// One house-ad banner of the local ad network.
#include "platform/services/ad_screens.h"
#include "platform/services/banner_view.h"

#include <string>

namespace polyx {

class LocalAdNetwork;

class LocalBannerView : public BannerView {
 public:
  /// Builds the banner's screen (inactive). `index` numbers the network's banners from 0.
  LocalBannerView(LocalAdNetwork& network, std::string adUnitId, AdPosition position, int index);

  void Load(const AdRequest& request) override;
  void Show() override;
  void Hide() override;
  void Destroy() override;
  bool visible() const override;

  /// Advances a load under way by `realDt` seconds (called from the network's Tick).
  void Tick(double realDt);

 private:
  enum class State { Empty, Loading, Loaded, Destroyed };
  void Refresh();

  LocalAdNetwork& network_;
  std::string adUnitId_;
  BannerScreen screen_;      ///< root active exactly when visible()
  State state_ = State::Empty;
  double loadLeft_ = 0.0;    ///< seconds until the load under way ends (state Loading)
  bool wanted_ = false;      ///< Show was called more recently than Hide
};

}  // namespace polyx
