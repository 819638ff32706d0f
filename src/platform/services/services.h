#pragma once
// The two network clients the app owns and hands to the game: ads and social sharing. Built from
// the service settings with the local stand-ins, or from any other implementation of the two
// interfaces (a phone's client libraries, a test's fakes).
#include "platform/services/ad_network.h"
#include "platform/services/service_settings.h"
#include "platform/services/social_network.h"

#include <memory>
#include <string>

namespace polyx {

class World;
class LocalAdNetwork;
class LocalSocialNetwork;

/// What the runner's dump shows of the networks.
struct ServicesState {
  bool bannerVisible = false;  ///< some banner is on screen
  bool videoLoaded = false;    ///< the shared rewarded video is ready to show
  bool videoShowing = false;   ///< a rewarded video covers the game
  SocialDialog dialog = SocialDialog::None;  ///< the social network's dialog covering the game
};

class Services {
 public:
  /// The local networks, their screens built in `world`, set up from `settings`: the ad network
  /// is initialised with settings.ads.appId (a missing or malformed id logs an error and leaves
  /// the ads off). Main thread.
  Services(World& world, ServiceSettings settings);
  /// Other implementations (null for either: the local one); the ad network is initialised with
  /// settings.ads.appId.
  Services(World& world, std::unique_ptr<AdNetwork> ads, std::unique_ptr<SocialNetwork> social,
           ServiceSettings settings);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  /// Reads the settings (LoadServiceSettings: $POLYX_SERVICES_SETTINGS or the shipped file under
  /// `assetsDir`), writes each settings problem to the world's log as an error, and builds the
  /// local networks from them.
  static std::unique_ptr<Services> CreateLocal(World& world, const std::string& assetsDir);

  AdNetwork& ads() { return *ads_; }
  SocialNetwork& social() { return *social_; }
  /// The settings the networks were made from: the game builds its requests from these (unit ids,
  /// BannerTestDevices(), the share base address).
  const ServiceSettings& settings() const { return settings_; }

  /// Called by the app once a frame on the main thread, outside the world's frame, with the wall
  /// time since the last call. Delivers the networks' events and callbacks.
  void Tick(double realDt);

  /// The command line's offline switches; no effect on implementations other than the local ones.
  void SetAdsReachable(bool reachable);
  void SetSocialReachable(bool reachable);
  /// The local implementations, or null when others were given.
  LocalAdNetwork* localAds() { return localAds_; }
  LocalSocialNetwork* localSocial() { return localSocial_; }

  ServicesState state() const;

 private:
  ServiceSettings settings_;
  std::unique_ptr<AdNetwork> ads_;          ///< never null
  std::unique_ptr<SocialNetwork> social_;   ///< never null
  LocalAdNetwork* localAds_ = nullptr;      ///< ads_ when it is the local one, else null
  LocalSocialNetwork* localSocial_ = nullptr;  ///< social_ when it is the local one, else null
};

}  // namespace polyx
