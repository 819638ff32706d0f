#pragma once
// A headless world with the service layer on top, as the app runs them: frames of 1/60 s in which
// the world steps and the services tick with the same wall time. Buttons are pressed the way the
// scenario runner presses them.
#include "platform/audio/null_audio_backend.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/local_social_network.h"
#include "platform/services/services.h"
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace polyx::test {

/// Well-formed settings with short, round delays.
ServiceSettings TestSettings();

/// Records the rewarded video's events in order: "loaded", "failed:<message>", "opening",
/// "started", "rewarded:<type>:<amount>", "closed", "left".
class VideoRecorder : public RewardedVideoListener {
 public:
  void OnRewardedVideoLoaded() override { events.push_back("loaded"); }
  void OnRewardedVideoFailedToLoad(const std::string& m) override { events.push_back("failed:" + m); }
  void OnRewardedVideoOpening() override { events.push_back("opening"); }
  void OnRewardedVideoStarted() override { events.push_back("started"); }
  void OnRewardedVideoRewarded(const AdReward& r) override {
    events.push_back("rewarded:" + r.type + ":" + std::to_string(static_cast<int>(r.amount)));
  }
  void OnRewardedVideoClosed() override { events.push_back("closed"); }
  void OnRewardedVideoLeftApplication() override { events.push_back("left"); }
  std::vector<std::string> events;
};

class ServicesTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60.0;

  ServicesTest();
  /// Builds the services from `settings`, once per test (their screens stay in the world).
  void Make(ServiceSettings settings = TestSettings());
  /// Runs whole frames covering `seconds` of wall time.
  void Seconds(double seconds);
  void Frames(int n);
  /// Taps the first active, interactable button whose handler is `handler`; false when none.
  bool Press(const std::string& handler);
  /// The text of every Text widget and button label in the world, active or not.
  std::vector<std::string> AllWidgetTexts() const;
  /// The object's activeInHierarchy, false when there is no such object.
  bool Shown(const std::string& name) const;
  Text* TextOf(const std::string& name) const;

  AudioSystem audio;
  World world;
  std::unique_ptr<Services> services;
  LocalAdNetwork* ads = nullptr;
  LocalSocialNetwork* social = nullptr;
};

}  // namespace polyx::test
