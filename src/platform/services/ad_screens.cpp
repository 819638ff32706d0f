/*
 * Builds the widget trees for the banner and the rewarded video, and poses the video for a given
 * moment. Both builders return inactive roots, with pointers to the widgets that change later. The
 * animation keeps no state of its own: each call works out title, colour, icons, bar and texts
 * from the elapsed time, so calls may skip or repeat moments. It uses the pointers unchecked, so
 * the screen must come from the builder and its objects must still exist.
 */
#include "platform/services/ad_screens.h"

#include "platform/core/world.h"
#include "platform/services/overlay_widgets.h"
#include "platform/services/wall_time.h"
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace polyx {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kTitleSize = 64.f;
const glm::vec4 kInk(0.96f, 0.97f, 1.f, 1.f);
const glm::vec4 kMuted(0.70f, 0.74f, 0.84f, 1.f);
const glm::vec4 kStageA(0.20f, 0.36f, 0.78f, 1.f);
const glm::vec4 kStageB(0.52f, 0.24f, 0.72f, 1.f);

constexpr const char* kKindIcons[6] = {"kind_cube", "kind_cone", "kind_sphere", "kind_cylinder", "kind_capsule",
                                       "kind_diamond"};

}  // namespace

BannerScreen BuildBannerScreen(World& world, AdPosition position, int index) {
  BannerScreen s;
  const std::string name = index == 0 ? "AdBanner" : "AdBanner_" + std::to_string(index);
  s.root = MakeOverlayCanvas(world, name, kBannerSortOrder);
  // Along the bottom edge, inside the band that the game's canvases keep clear of taps and text.
  UiRect strip = UiRect::BottomStrip(kBannerSafeBottom - 18.f, 8.f);
  // For the top, anchors and pivot both move to the upper edge, and the offset turns negative so
  // that the strip hangs 8 units below that edge instead of rising out of the screen.
  if (position == AdPosition::Top) {
    strip.anchorMin.y = strip.anchorMax.y = 1.f;
    strip.pivot.y = 1.f;
    strip.position.y = -8.f;
  }
  GameObject* panel = AddPanel(world, name + "Strip", s.root, strip, glm::vec4(0.11f, 0.15f, 0.27f, 0.96f), 20.f, 6.f)
                          ->gameObject();

  UiRect badge;
  badge.anchorMin = badge.anchorMax = glm::vec2(0.f, 0.5f);
  badge.pivot = glm::vec2(0.f, 0.5f);
  badge.position = glm::vec2(14.f, 0.f);
  badge.size = glm::vec2(44.f, 28.f);
  GameObject* badgePanel = AddPanel(world, name + "Badge", panel, badge, glm::vec4(0.98f, 0.76f, 0.22f, 1.f), 8.f)->gameObject();
  AddText(world, name + "BadgeText", badgePanel, UiRect::Fill(), "Ad", 18.f, glm::vec4(0.15f, 0.12f, 0.05f, 1.f));

  // Copying the badge keeps its anchor and pivot at the left middle. The badge ends at 14 + 44 =
  // 58, so an icon starting at 68 leaves a gap of 10.
  UiRect icon = badge;
  icon.position = glm::vec2(68.f, 0.f);
  icon.size = glm::vec2(54.f, 54.f);
  AddIcon(world, name + "Icon", panel, icon, "kind_diamond");

  UiRect text = UiRect::Fill();
  // The text is 134 units narrower than the strip and shifted right by 62. With a centred pivot
  // that leaves 67 + 62 = 129 on the left, just past the icon's end at 122, and 5 on the right.
  text.position = glm::vec2(62.f, 0.f);
  text.size = glm::vec2(-134.f, 0.f);
  // The two escaped bytes are a middle dot in UTF-8. The space after them matters: a hex escape
  // would otherwise swallow the digits that follow.
  AddText(world, name + "Text", panel, text, "Polyx \xC2\xB7 320 levels of physics puzzles", 22.f, kInk);

  s.root->SetActive(false);
  return s;
}

VideoScreen BuildVideoScreen(World& world, std::shared_ptr<OverlayActionTable> actions) {
  VideoScreen s;
  s.root = MakeOverlayCanvas(world, "AdVideo", kVideoSortOrder);
  s.root->AddComponent<OverlayActions>(std::move(actions));
  AddTapBlocker(world, "AdVideoBlocker", s.root);
  AddPanel(world, "AdVideoBackdrop", s.root, UiRect::Fill(), glm::vec4(0.05f, 0.07f, 0.13f, 0.97f), 0.f);

  UiRect badge;
  badge.anchorMin = badge.anchorMax = badge.pivot = glm::vec2(0.f, 1.f);
  badge.position = glm::vec2(24.f, -24.f);
  badge.size = glm::vec2(200.f, 36.f);
  Text* badgeText = AddText(world, "AdVideoBadge", s.root, badge, "Ad \xC2\xB7 Polyx", 20.f, kMuted);
  badgeText->align.h = 0;

  s.stage = AddPanel(world, "AdVideoStage", s.root, UiRect::Centred({0.f, 120.f}, {440.f, 420.f}), kStageA, 40.f, 10.f);
  GameObject* stage = s.stage->gameObject();
  s.title = AddText(world, "AdVideoTitle", stage, UiRect::Centred({0.f, 110.f}, {400.f, 90.f}), "POLYX", kTitleSize, kInk);
  AddText(world, "AdVideoTagline", stage, UiRect::Centred({0.f, 40.f}, {400.f, 40.f}), "320 levels of physics puzzles",
          24.f, kInk);
  // Centres run from -150 to 150 in steps of 60, so icons 52 wide stand 8 apart. The count must
  // match both the icon name table and the size of the kinds array.
  for (int i = 0; i < 6; ++i)
    s.kinds[static_cast<size_t>(i)] =
        AddIcon(world, "AdVideoKind_" + std::to_string(i), stage,
                UiRect::Centred({-150.f + 60.f * static_cast<float>(i), -60.f}, {52.f, 52.f}), kKindIcons[i])
            ->gameObject();
  AddText(world, "AdVideoCallToAction", stage, UiRect::Centred({0.f, -150.f}, {400.f, 36.f}),
          "Aim, launch and clear the board!", 20.f, kInk);

  GameObject* track =
      AddPanel(world, "AdVideoProgressTrack", s.root, UiRect::Centred({0.f, -150.f}, {kVideoProgressWidth, 14.f}),
               glm::vec4(1.f, 1.f, 1.f, 0.18f), 7.f)
          ->gameObject();
  // Anchored to the track's left edge and stretched over its height, with the pivot on the left:
  // changing the width alone makes the bar grow rightwards. It starts at width 0.
  UiRect fill;
  fill.anchorMin = glm::vec2(0.f, 0.f);
  fill.anchorMax = glm::vec2(0.f, 1.f);
  fill.pivot = glm::vec2(0.f, 0.5f);
  fill.size = glm::vec2(0.f, 0.f);
  s.progressFill = AddPanel(world, "AdVideoProgressFill", track, fill, glm::vec4(0.98f, 0.76f, 0.22f, 1.f), 7.f)->gameObject();

  s.countdown = AddText(world, "AdVideoCountdown", s.root, UiRect::Centred({0.f, -210.f}, {460.f, 48.f}), "", 32.f, kInk);
  s.hint = AddText(world, "AdVideoHint", s.root, UiRect::Centred({0.f, -256.f}, {460.f, 32.f}), "", 18.f, kMuted);
  AddButton(world, "AdVideoClose", s.root, UiRect::Centred({0.f, -350.f}, {220.f, 76.f}), "Close", kAdCloseVideoHandler,
            "AdVideo", glm::vec4(0.36f, 0.40f, 0.52f, 1.f));

  s.root->SetActive(false);
  return s;
}

void AnimateVideoScreen(VideoScreen& s, double elapsed, double videoSeconds) {
  const double t = std::max(elapsed, 0.0);
  // Swings the font size by 8 percent, between about 58.9 and 69.1, 1.1 times a second.
  s.title->fontSize = kTitleSize * static_cast<float>(1.0 + 0.08 * std::sin(kTwoPi * 1.1 * t));
  // The blend runs from 0 to 1 and back in four seconds: halfway at 0 s, fully the second colour
  // at 1 s, fully the first at 3 s.
  const float mix = static_cast<float>(0.5 + 0.5 * std::sin(kTwoPi * 0.25 * t));
  s.stage->colour = kStageA + (kStageB - kStageA) * mix;
  for (size_t i = 0; i < s.kinds.size(); ++i) {
    // Each icon lags the one before by 0.6 radians, about 0.11 s, which makes the hops travel
    // along the row. The negative half of the wave is cut to 0 below, so an icon rests between
    // hops.
    const double hop = std::sin(kTwoPi * 0.9 * t - 0.6 * static_cast<double>(i));
    s.kinds[i]->SetLocalPosition(glm::vec3(0.f, static_cast<float>(14.0 * std::max(0.0, hop)), 0.f));
  }
  // The length divides here, so it must be above zero. At 2.5 s of 5 s the bar is 200 of its 400
  // units wide; past the end it stays full.
  const double done = std::clamp(t / videoSeconds, 0.0, 1.0);
  s.progressFill->GetComponent<RectTransform>()->sizeDelta.x = kVideoProgressWidth * static_cast<float>(done);
  if (t + kWallTimeSlack < videoSeconds) {
    // Rounds up, so the count reads 1 until the reward is earned and never 0. Taking off the same
    // slack as the test above stops a tiny rounding remainder from showing one second too many.
    const int left = static_cast<int>(std::ceil(videoSeconds - t - kWallTimeSlack));
    s.countdown->text = "Reward in " + std::to_string(std::max(left, 1));
    s.hint->text = "Closing now earns no reward";
  } else {
    s.countdown->text = "Reward earned!";
    s.hint->text = "Close the video to collect it";
  }
}

}  // namespace polyx
