#pragma once
// What the game hands the advertising client and gets back from it: requests, rewards, and the
// banner's size and place.
#include <string>
#include <vector>

namespace polyx {

/// The device marker that asks the network for test ads on an emulator.
inline constexpr const char* kAdSimulatorDevice = "SIMULATOR";

/// One ad request. The banner's request names the developer's test devices; the rewarded
/// video's request is empty.
struct AdRequest {
  std::vector<std::string> testDevices;  ///< kAdSimulatorDevice and/or 32-digit upper-case hex ids; may be empty
};

/// What watching a rewarded video earned.
struct AdReward {
  std::string type;     ///< the reward's kind as the network names it ("coins")
  double amount = 0.0;  ///< how much; the game grants nothing for 0 or less
};

/// The banner's size: the network's smart banner, the full screen width at a height the network
/// chooses.
enum class AdSize { SmartBanner };

/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom };

}  // namespace polyx
