/*
 * Owns the ad and social clients behind their interfaces, building a local one for whichever the
 * caller does not supply. The settings are stored first, the clients are made from them, and the
 * ad client is initialised at once; the social client is left for its user to initialise with
 * callbacks. From then on Tick drives both and state() asks both.
 */
#include "platform/services/services.h"

#include "platform/core/world.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/local_social_network.h"

namespace polyx {

Services::Services(World& world, ServiceSettings settings) : Services(world, nullptr, nullptr, std::move(settings)) {}

Services::Services(World& world, std::unique_ptr<AdNetwork> ads, std::unique_ptr<SocialNetwork> social,
                   ServiceSettings settings)
    : settings_(std::move(settings)), ads_(std::move(ads)), social_(std::move(social)) {
  if (!ads_) {
    // Reads settings_, because the parameter has already been moved from. The raw pointer is taken
    // before ownership passes to ads_.
    auto local = std::make_unique<LocalAdNetwork>(world, settings_.localAds);
    localAds_ = local.get();
    ads_ = std::move(local);
  }
  if (!social_) {
    auto local = std::make_unique<LocalSocialNetwork>(world, settings_.localSocial);
    localSocial_ = local.get();
    social_ = std::move(local);
  }
  ads_->Initialize(settings_.ads.appId);
}

Services::~Services() = default;

std::unique_ptr<Services> Services::CreateLocal(World& world, const std::string& assetsDir) {
  std::vector<std::string> errors;
  ServiceSettings settings = LoadServiceSettings(assetsDir, errors);
  for (const std::string& e : errors) world.log().Error(e);
  if (settings.sampleValues)
    world.log().Info("services: " + settings.source + " holds sample ids, not a publisher's account");
  // The move comes last, after the source and the sample flag have been read for the log.
  return std::make_unique<Services>(world, std::move(settings));
}

void Services::Tick(double realDt) {
  ads_->Tick(realDt);
  social_->Tick(realDt);
}

void Services::SetAdsReachable(bool reachable) {
  if (localAds_) localAds_->SetReachable(reachable);
}

void Services::SetSocialReachable(bool reachable) {
  if (localSocial_) localSocial_->SetReachable(reachable);
}

ServicesState Services::state() const {
  ServicesState s;
  s.bannerVisible = ads_->bannerVisible();
  s.videoLoaded = ads_->rewardedVideo().IsLoaded();
  s.videoShowing = ads_->rewardedVideo().showing();
  s.dialog = social_->dialogShown();
  return s;
}

}  // namespace polyx
