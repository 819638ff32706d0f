#pragma once
// What the local ad network draws: the house-ad banner for Polyx itself and the rewarded "video",
// a short animated house ad with a countdown and a close button.
#include "platform/services/ad_types.h"
#include "platform/services/overlay_actions.h"

#include <array>
#include <memory>
#include <string>

namespace polyx {

class World;
class GameObject;
class Text;
class UiImage;

/// The handler of the video's close button.
inline constexpr const char* kAdCloseVideoHandler = "AdCloseVideo";

/// A banner strip; its root is the object to switch on and off.
struct BannerScreen {
  GameObject* root = nullptr;  ///< "AdBanner" (or "AdBanner_N" for later banners), own canvas
};

/// Builds a banner, inactive. `index` 0 is named "AdBanner", later ones "AdBanner_<index>".
BannerScreen BuildBannerScreen(World& world, AdPosition position, int index);

/// The video's widgets that change while it plays.
struct VideoScreen {
  GameObject* root = nullptr;         ///< "AdVideo", own canvas; the close button's target
  UiImage* stage = nullptr;           ///< the animated panel
  Text* title = nullptr;              ///< pulses
  std::array<GameObject*, 6> kinds{};  ///< the six shape icons that hop in turn
  GameObject* progressFill = nullptr;  ///< grows from 0 to progressWidth
  Text* countdown = nullptr;          ///< "Reward in N", then that the reward is earned
  Text* hint = nullptr;               ///< what closing does now
};

/// The full width of the progress bar, canvas units.
inline constexpr float kVideoProgressWidth = 400.f;

/// Builds the video screen, inactive; its close button calls kAdCloseVideoHandler on the root,
/// whose OverlayActions runs what `actions` holds for it.
VideoScreen BuildVideoScreen(World& world, std::shared_ptr<OverlayActionTable> actions);

/// Sets the video screen for `elapsed` seconds of `videoSeconds`: animation, bar and countdown.
void AnimateVideoScreen(VideoScreen& screen, double elapsed, double videoSeconds);

}  // namespace polyx
