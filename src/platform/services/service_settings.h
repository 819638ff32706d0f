#pragma once
// The settings of the two network clients: the publisher's ad unit ids and test devices, the share
// links' base address and the local stand-ins' behaviour. They come from a settings file
// (assets/settings/services.json, or the file named by $POLYX_SERVICES_SETTINGS), never from code.
#include <string>
#include <string_view>
#include <vector>

namespace polyx {

/// The environment variable that names another settings file to read in place of the shipped one.
inline constexpr const char* kServiceSettingsEnv = "POLYX_SERVICES_SETTINGS";

/// The advertising network's identity of this app. Every id here is well formed or empty.
struct AdSettings {
  std::string appId;             ///< IsAdAppId, or empty: ads are off
  std::string bannerUnitId;      ///< IsAdUnitId, or empty: no banner
  std::string rewardedUnitId;    ///< IsAdUnitId, or empty: no rewarded videos
  std::vector<std::string> testDeviceIds;  ///< each IsTestDeviceId, in file order
};

/// How the local ad network behaves.
struct LocalAdSettings {
  bool reachable = true;           ///< false: every load fails, as without a connection
  double loadDelaySeconds = 1.5;   ///< in [0, 60]: wall time from a load to its event
  double videoSeconds = 5.0;       ///< in (0, 600]: wall time a video plays before its reward is earned
  std::string rewardType = "coins";  ///< the earned reward's type
  double rewardAmount = 1.0;       ///< the earned reward's amount (0 or less: a reward that grants nothing)
};

/// The social network's settings.
struct SocialSettings {
  std::string shareBaseUrl;  ///< "https://" address whose path ends in "polyx", or empty: links cannot be built
};

/// How the local social network behaves.
struct LocalSocialSettings {
  bool reachable = true;          ///< false: logins and shares end with an error
  double initDelaySeconds = 0.5;  ///< in [0, 60]: wall time initialisation takes
};

struct ServiceSettings {
  std::string source = "built-in defaults";  ///< where the values came from, for messages
  bool sampleValues = false;  ///< the file says its ids are samples, not a publisher's account
  AdSettings ads;
  LocalAdSettings localAds;
  SocialSettings social;
  LocalSocialSettings localSocial;

  /// The banner request's test devices: kAdSimulatorDevice, then ads.testDeviceIds.
  std::vector<std::string> BannerTestDevices() const;
};

/// Reads settings from JSON text. Each problem adds one line to `errors` naming `source` and the
/// field; a malformed or missing value keeps its default, and a malformed ad id switches the ads
/// off (all ad ids empty) rather than letting a bad id reach the network.
ServiceSettings ParseServiceSettings(std::string_view text, const std::string& source,
                                     std::vector<std::string>& errors);

/// Reads the file at `path` (at most 1 MB). A missing or unreadable file is an error and gives the
/// built-in defaults (no ads, no share address).
ServiceSettings LoadServiceSettingsFile(const std::string& path, std::vector<std::string>& errors);

/// The settings the app runs with: the file named by $POLYX_SERVICES_SETTINGS when it is set and
/// not empty, else `assetsDir`/settings/services.json. When the named file cannot be read, that is
/// an error and the shipped file is read instead.
ServiceSettings LoadServiceSettings(const std::string& assetsDir, std::vector<std::string>& errors);

}  // namespace polyx
