/*
 * Owns the banners, the one video and the event queue, and drives them from a single per-frame
 * Tick. Banners and video reach back through this object for settings, world and queue, so it must
 * outlive them.
 */
#include "platform/services/local_ad_network.h"

#include "platform/core/world.h"
#include "platform/services/ad_ids.h"
#include "platform/services/local_banner_view.h"
#include "platform/services/local_rewarded_video.h"

namespace polyx {

LocalAdNetwork::LocalAdNetwork(World& world, LocalAdSettings settings)
    : world_(world), settings_(std::move(settings)), video_(std::make_unique<LocalRewardedVideo>(*this)) {}

// Defined here, where the banner and video types are complete, as their unique_ptr members need.
LocalAdNetwork::~LocalAdNetwork() = default;

bool LocalAdNetwork::Initialize(const std::string& appId) {
  if (appId.empty()) {
    world_.log().Error("ads: the service settings hold no usable app id; ads are off");
    return false;
  }
  if (!IsAdAppId(appId)) {
    world_.log().Error("ads: '" + appId + "' is not an app id (\"ca-app-pub-\" + 16 digits + \"~\" + 10 digits); ads are off");
    return false;
  }
  initialized_ = true;
  return true;
}

// The size is ignored, and the unit id is not checked until Load. Destroyed banners stay in the
// list, so an index is never reused and returned pointers stay valid as the vector grows.
BannerView* LocalAdNetwork::CreateBanner(const std::string& adUnitId, AdSize, AdPosition position) {
  const int index = static_cast<int>(banners_.size());
  banners_.push_back(std::make_unique<LocalBannerView>(*this, adUnitId, position, index));
  return banners_.back().get();
}

RewardedVideo& LocalAdNetwork::rewardedVideo() { return *video_; }

void LocalAdNetwork::Tick(double realDt) {
  // Delivery comes last: events queued by this step go out in the same frame, and a handler may
  // create a banner without disturbing the loop over them.
  for (auto& b : banners_) b->Tick(realDt);
  video_->Tick(realDt);
  queue_.Deliver();
}

bool LocalAdNetwork::bannerVisible() const {
  for (const auto& b : banners_)
    if (b->visible()) return true;
  return false;
}

void LocalAdNetwork::CheckRequest(const AdRequest& request) const {
  for (const std::string& d : request.testDevices)
    if (d != kAdSimulatorDevice && !IsTestDeviceId(d))
      world_.log().Warning("ads: test device '" + d + "' is not 32 upper-case hexadecimal digits");
}

}  // namespace polyx
