// The shared rewarded video of the local ad network: loading takes its delay, showing covers the
// screen and counts down, and the reward comes only after a full watch, before the close.
#include "services/services_fixture.h"

#include "platform/ui/ui_events.h"

namespace polyx::test {
namespace {

// Drives one rewarded video through load, show and close, and compares the event strings a
// recorder collects with the exact order expected. Time moves only when a test calls Seconds or
// Frames, and events reach the recorder on a tick, so a test runs at least one frame after an
// action before it reads them. LoadAndWait brings a test to a ready video with an empty event
// list. The recorder is a member here and so is destroyed before the base fixture, which is why
// TearDown unsubscribes it.
class RewardedVideoTest : public ServicesTest {
 protected:
  void SetUp() override {
    Make();
    ads->rewardedVideo().AddListener(&recorder);
  }
  void TearDown() override { ads->rewardedVideo().RemoveListener(&recorder); }
  RewardedVideo& video() { return ads->rewardedVideo(); }
  void Load() { video().Load(AdRequest{}, services->settings().ads.rewardedUnitId); }
  // The load's own event is cleared, so later expectations start at "opening". A failed ASSERT
  // returns from this helper only; the calling test carries on.
  void LoadAndWait() {
    Load();
    Seconds(1.5);
    ASSERT_TRUE(video().IsLoaded());
    recorder.events.clear();
  }
  VideoRecorder recorder;
};

TEST_F(RewardedVideoTest, LoadsAfterItsDelayAndReportsOnce) {
  Load();
  Load();  // joins the load under way
  // 1.4 s is just short of the delay and the 0.1 s below completes 1.5 s. Had the second Load
  // started over or queued its own request, the list would not hold exactly one "loaded".
  Seconds(1.4);
  EXPECT_FALSE(video().IsLoaded());
  EXPECT_TRUE(recorder.events.empty());
  Seconds(0.1);
  EXPECT_TRUE(video().IsLoaded());
  EXPECT_EQ(recorder.events, std::vector<std::string>{"loaded"});
  EXPECT_TRUE(services->state().videoLoaded);

  // Asking again with a video ready answers at once, and the video stays ready.
  Load();
  Frames(1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "loaded"}));
  EXPECT_TRUE(video().IsLoaded());
}

TEST_F(RewardedVideoTest, LoadDelayRunsOnWallTimeEvenWhenTheGameIsPaused) {
  world.time().timeScale = 0.f;
  Load();
  Seconds(1.5);
  EXPECT_TRUE(video().IsLoaded());
}

TEST_F(RewardedVideoTest, ShowCoversTheScreenAndEventsWaitForTheTick) {
  LoadAndWait();
  video().Show();
  EXPECT_TRUE(recorder.events.empty()) << "events must not arrive from inside Show";
  EXPECT_FALSE(video().IsLoaded()) << "the shown video is used up";
  EXPECT_TRUE(video().showing());
  EXPECT_TRUE(Shown("AdVideo"));
  EXPECT_EQ(TextOf("AdVideoCountdown")->text, "Reward in 5");
  Frames(1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"opening", "started"}));

  // The video lies over any game button: a tap in the middle lands on the video's own widgets.
  GameObject* gameCanvas = world.CreateObject("GameCanvas");
  gameCanvas->AddComponent<Canvas>();
  GameObject* gameButton = world.CreateObject("gameButton", gameCanvas);
  // The button fills the whole 540 x 960 screen, so the tap at its centre would hit it if the
  // video's canvas were not in front.
  gameButton->AddComponent<RectTransform>()->sizeDelta = {540.f, 960.f};
  gameButton->AddComponent<Button>()->handler = "GameThing";
  Component* hit = UiEvents::HitTest(world, {270.f, 480.f});
  ASSERT_NE(hit, nullptr);
  EXPECT_NE(hit->gameObject(), gameButton);
  EXPECT_EQ(CanvasOf(hit->gameObject())->gameObject()->name(), "AdVideo");

  // Two of the five seconds pass, which leaves 3 on the label.
  Seconds(2.0);
  EXPECT_EQ(TextOf("AdVideoCountdown")->text, "Reward in 3");
}

TEST_F(RewardedVideoTest, ClosingAfterTheCountdownEarnsTheRewardBeforeTheClose) {
  LoadAndWait();
  video().Show();
  Seconds(5.0);
  EXPECT_EQ(TextOf("AdVideoCountdown")->text, "Reward earned!");
  ASSERT_TRUE(Press("AdCloseVideo"));
  EXPECT_FALSE(Shown("AdVideo"));
  EXPECT_FALSE(video().showing());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"opening", "started"})) << "nothing from inside the click";
  Frames(1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"opening", "started", "rewarded:coins:1", "closed"}));
  EXPECT_FALSE(video().IsLoaded());
}

TEST_F(RewardedVideoTest, ClosingEarlyEarnsNothing) {
  LoadAndWait();
  video().Show();
  // A tenth of a second short of the 5 s countdown, so "closed" arrives with no "rewarded" before
  // it.
  Seconds(4.9);
  ASSERT_TRUE(Press("AdCloseVideo"));
  Frames(1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"opening", "started", "closed"}));
  EXPECT_FALSE(Press("AdCloseVideo")) << "the close button went with the video";
}

TEST_F(RewardedVideoTest, RewardCarriesTheConfiguredAmount) {
  // An amount of zero still has to produce the reward event, as "coins:0", rather than suppress
  // it.
  ads->SetRewardAmount(0.0);
  LoadAndWait();
  video().Show();
  Seconds(5.0);
  Press("AdCloseVideo");
  Frames(1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"opening", "started", "rewarded:coins:0", "closed"}));
}

TEST_F(RewardedVideoTest, ShowWithoutAVideoDoesNothing) {
  video().Show();
  Frames(1);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(Shown("AdVideo"));
  Load();
  // Only 0.5 s of the 1.5 s load has passed, so Show finds nothing ready and must not queue any
  // event.
  Seconds(0.5);
  video().Show();  // still loading
  Frames(1);
  EXPECT_FALSE(video().showing());
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(RewardedVideoTest, UnreachableNetworkFailsLoadsWithAMessage) {
  services->SetAdsReachable(false);
  Load();
  Seconds(1.5);
  EXPECT_FALSE(video().IsLoaded());
  // Stops the test here if nothing arrived, since indexing an empty list below would be undefined.
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0], "failed:no connection to the ad network");

  // Back online, the next request succeeds.
  services->SetAdsReachable(true);
  Load();
  Seconds(1.5);
  EXPECT_EQ(recorder.events.back(), "loaded");
}

TEST_F(RewardedVideoTest, GoingOfflineDuringALoadFailsIt) {
  Load();
  // The connection drops 1 s into the load, so being reachable at the time of the request is not
  // enough.
  Seconds(1.0);
  ads->SetReachable(false);
  Seconds(0.5);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"failed:no connection to the ad network"});
}

TEST_F(RewardedVideoTest, MalformedUnitIdFailsTheLoad) {
  video().Load(AdRequest{}, "ca-app-pub-1111222233334444/12345");
  // One frame is enough: a malformed id is refused without waiting out the load delay.
  Frames(1);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_NE(recorder.events[0].find("is not an ad unit id"), std::string::npos) << recorder.events[0];
}

// A handler that takes itself off the list and asks for the next video right away, as the game's
// handlers may.
class ReentrantListener : public VideoRecorder {
 public:
  explicit ReentrantListener(RewardedVideo& v) : video(v) {}
  void OnRewardedVideoClosed() override {
    // Records the event first, then changes the listener list and starts a load while the video is
    // still notifying its listeners.
    VideoRecorder::OnRewardedVideoClosed();
    video.RemoveListener(this);
    video.Load(AdRequest{}, "ca-app-pub-1111222233334444/0000000002");
  }
  RewardedVideo& video;
};

TEST_F(RewardedVideoTest, HandlersMayUnsubscribeAndLoadAgainFromAnEvent) {
  // This listener is a local object; its own closed handler unsubscribes it, so the video holds no
  // pointer to it once the test returns.
  ReentrantListener self(video());
  video().AddListener(&self);
  video().AddListener(&self);  // twice: still one subscription
  LoadAndWait();
  // LoadAndWait empties only the fixture's recorder, so this listener's "loaded" is cleared
  // separately.
  self.events.clear();
  video().Show();
  // No frame runs between Show and the close, so the single tick below delivers all three events,
  // still in order. A double subscription would show up as repeated entries.
  Press("AdCloseVideo");
  Frames(1);
  EXPECT_EQ(self.events, (std::vector<std::string>{"opening", "started", "closed"}));
  // Lets the load requested from inside the closed handler finish. The fixture's recorder, still
  // subscribed, hears "loaded" while the removed listener stays at three events.
  Seconds(1.5);
  EXPECT_EQ(self.events.size(), 3u) << "removed listeners hear no more";
  EXPECT_TRUE(video().IsLoaded());
  EXPECT_EQ(recorder.events.back(), "loaded");
}

}  // namespace
}  // namespace polyx::test
