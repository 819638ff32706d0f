// The advertising manager against a recording ad network: what it asks the network for at
// start-up, that one manager serves the run, what a reward grants and when it is used up, the
// watch button when the video has gone, and the banner's end at quit.
#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/services/ad_network.h"
#include "platform/services/services.h"
#include "progress/score_manager.h"
#include "services/ad_points.h"
#include "services/admanager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace polyx::test {
namespace {

// Counts each call and keeps every request, so that a test can tell one call from two; a plain
// on/off flag would hide a repeated show or hide.
struct RecordingBanner : BannerView {
  std::string unitId;
  AdSize size{};
  AdPosition position{};
  std::vector<AdRequest> loads;
  int shows = 0, hides = 0, destroys = 0;
  bool on = false;
  void Load(const AdRequest& r) override { loads.push_back(r); }
  void Show() override { ++shows; on = true; }
  void Hide() override { ++hides; on = false; }
  void Destroy() override { ++destroys; on = false; }
  bool visible() const override { return on; }
};

// A video that never loads by itself: the test sets ready and sends events through Deliver, which
// gives it full control over their order and timing.
struct RecordingVideo : RewardedVideo {
  struct LoadCall {
    AdRequest request;
    std::string unitId;
  };
  std::vector<LoadCall> loads;
  bool ready = false;
  int shows = 0;
  void Load(const AdRequest& r, const std::string& unit) override { loads.push_back({r, unit}); }
  bool IsLoaded() const override { return ready; }
  void Show() override { ++shows; }
  bool showing() const override { return false; }
  /// Delivers an event to every subscriber, as the network's Tick would.
  void Deliver(const std::function<void(RewardedVideoListener&)>& fn) { ForEachListener(fn); }
};

struct RecordingAds : AdNetwork {
  // Held through pointers because CreateBanner hands out raw ones, which must stay valid when the
  // vector grows.
  std::vector<std::unique_ptr<RecordingBanner>> banners;
  RecordingVideo video;
  bool Initialize(const std::string&) override { return true; }
  BannerView* CreateBanner(const std::string& unit, AdSize size, AdPosition position) override {
    banners.push_back(std::make_unique<RecordingBanner>());
    banners.back()->unitId = unit;
    banners.back()->size = size;
    banners.back()->position = position;
    return banners.back().get();
  }
  RewardedVideo& rewardedVideo() override { return video; }
  // Does nothing, so no event arrives that the test has not sent itself.
  void Tick(double) override {}
  bool bannerVisible() const override { return !banners.empty() && banners.front()->on; }
};

ServiceSettings Settings() {
  ServiceSettings s;
  s.ads.appId = "ca-app-pub-1111222233334444~5555566666";
  s.ads.bannerUnitId = "ca-app-pub-1111222233334444/0000000001";
  s.ads.rewardedUnitId = "ca-app-pub-1111222233334444/0000000002";
  // The ids differ in their last letter alone, which lets a test check that all are passed on and
  // in which order.
  s.ads.testDeviceIds = {"0000000000000000000000000000000A", "0000000000000000000000000000000B",
                         "0000000000000000000000000000000C", "0000000000000000000000000000000D",
                         "0000000000000000000000000000000E"};
  return s;
}

class AdmanagerTest : public ::testing::Test {
 protected:
  // Builds the app's arrangement by hand: sound first, then the services around the recording
  // network, then the world is told of the services before it begins, so that components find them
  // when they start.
  AdmanagerTest() : audio(std::make_unique<NullAudioBackend>()) {
    world.SetAudio(&audio);
    world.log().SetPrintLevel(Log::Level::Error);
    auto fake = std::make_unique<RecordingAds>();
    // The plain pointer is taken before the move gives the network to the services, which own it
    // from then on.
    ads = fake.get();
    services = std::make_unique<Services>(world, std::move(fake), nullptr, Settings());
    world.SetServices(services.get());
    world.Begin();
  }
  // The instance is static and would outlive this world. Left set, it would make the next test's
  // manager look like a second one and remove itself.
  ~AdmanagerTest() override { Admanager::Instance = nullptr; }

  Admanager* Make(const std::string& name) {
    return world.CreateObject(name)->AddComponent<Admanager>();
  }
  void Frame() { world.Frame(1.f / 60.f, 1.0 / 60.0); }

  AudioSystem audio;
  std::unique_ptr<Services> services;  ///< outlives the world, as in the app: OnDestroy still reaches the network
  World world;
  RecordingAds* ads = nullptr;
};

TEST_F(AdmanagerTest, StartMakesOneBottomBannerWithTheTestDevicesAndAsksForAVideo) {
  Admanager* a = Make("Admanager");
  Frame();
  ASSERT_EQ(ads->banners.size(), 1u);
  const RecordingBanner& b = *ads->banners[0];
  EXPECT_EQ(b.unitId, "ca-app-pub-1111222233334444/0000000001");
  EXPECT_EQ(b.size, AdSize::SmartBanner);
  EXPECT_EQ(b.position, AdPosition::Bottom);
  // One load whose device list is the simulator entry followed by the five ids in settings order,
  // six in all.
  ASSERT_EQ(b.loads.size(), 1u);
  EXPECT_EQ(b.loads[0].testDevices,
            (std::vector<std::string>{"SIMULATOR", "0000000000000000000000000000000A", "0000000000000000000000000000000B",
                                      "0000000000000000000000000000000C", "0000000000000000000000000000000D",
                                      "0000000000000000000000000000000E"}));
  EXPECT_EQ(b.shows, 0) << "no show before the first pause, win or loss";
  ASSERT_EQ(ads->video.loads.size(), 1u);
  EXPECT_EQ(ads->video.loads[0].unitId, "ca-app-pub-1111222233334444/0000000002");
  // The test devices go with the banner request only; the video request carries none.
  EXPECT_TRUE(ads->video.loads[0].request.testDevices.empty());
  EXPECT_FALSE(a->rew);
  EXPECT_TRUE(a->rewardBasedEventHandlersSet);
}

TEST_F(AdmanagerTest, ASecondManagerRemovesItselfBeforeItAsksForAnything) {
  Admanager* first = Make("Admanager");
  Make("Admanager (2)");
  // Both managers exist before the first frame. Two frames give the second time to remove itself,
  // and also to make a request if it were going to.
  Frame();
  Frame();
  EXPECT_EQ(Admanager::Instance, first);
  EXPECT_EQ(world.FindAny("Admanager (2)"), nullptr);
  EXPECT_EQ(ads->banners.size(), 1u);
  EXPECT_EQ(ads->video.loads.size(), 1u);
}

TEST_F(AdmanagerTest, OnlyARewardAboveZeroGrantsTheRetry) {
  Admanager* a = Make("Admanager");
  Frame();
  // 0.25 is there because cutting the amount to a whole number would turn it into 0 and refuse a
  // reward that counts.
  for (const double amount : {0.0, -1.0, 0.25, 1.0}) {
    // The flag stays set until it is used up, so without this reset a granted amount could pass
    // its result on to the next one.
    a->rew = false;
    ads->video.Deliver([amount](RewardedVideoListener& l) { l.OnRewardedVideoRewarded({"coins", amount}); });
    EXPECT_EQ(a->rew, amount > 0.0) << amount;
  }
}

// A reward that arrives after the video closed is kept for the next level start, whichever level
// that is, and serves that one start only.
TEST_F(AdmanagerTest, ALateRewardServesTheNextLevelStartOnly) {
  Admanager* a = Make("Admanager");
  Frame();
  // Closing first and rewarding second is the awkward order: the close must not shut the door on
  // the reward that follows.
  ads->video.Deliver([](RewardedVideoListener& l) { l.OnRewardedVideoClosed(); });
  ads->video.Deliver([](RewardedVideoListener& l) { l.OnRewardedVideoRewarded({"coins", 1.0}); });
  ASSERT_TRUE(a->rew);

  LevelManager next;
  next.timer = 30.f;
  next.moves = 3;
  // The reward replaces a timer of 30 and 3 moves by 360 and 10 and marks the level as earning no
  // bonus. It only reads the flag.
  ads::RewardPointOfStartLevel(next);
  EXPECT_EQ(next.timer, 360.f);
  EXPECT_EQ(next.moves, 10);
  EXPECT_TRUE(next.noBonus);
  EXPECT_TRUE(a->rew) << "kept until the end of the level start";
  // The last point of a level start hides the banner and clears the flag, so it has to run after
  // the reward point; the other way round the reward would be lost.
  ads::BannerPointOfLevelStart();
  EXPECT_FALSE(a->rew);
  EXPECT_EQ(ads->banners[0]->hides, 1);

  LevelManager later;
  later.timer = 30.f;
  later.moves = 3;
  // With the flag cleared the same starting values come through unchanged, so one video pays for
  // one start.
  ads::RewardPointOfStartLevel(later);
  EXPECT_EQ(later.timer, 30.f);
  EXPECT_EQ(later.moves, 3);
  EXPECT_FALSE(later.noBonus);
}

TEST_F(AdmanagerTest, AVideoIsRequestedAtALossOnlyWhenNoneIsReady) {
  Make("Admanager");
  Frame();
  // The manager's start made one request. The two points add none while a video is ready, and one
  // each once it is not, which gives 3.
  ads->video.ready = true;
  ads::RewardPointOfLoss();
  ads::RewardPointOfLevelStart();
  EXPECT_EQ(ads->video.loads.size(), 1u);
  ads->video.ready = false;
  ads::RewardPointOfLoss();
  ads::RewardPointOfLevelStart();
  EXPECT_EQ(ads->video.loads.size(), 3u);
}

// The offer stood when the award panel opened; a video gone by the time the player presses watch
// leaves the lost panel instead.
TEST_F(AdmanagerTest, TheWatchButtonPlaysTheVideoOnlyWhileOneIsReady) {
  Make("Admanager");
  Frame();
  LevelManager* level = world.CreateObject("levelManager")->AddComponent<LevelManager>();
  GameObject* award = world.CreateObject("awardPanel");
  GameObject* lost = world.CreateObject("lostPanel");
  GameManager* gm = world.CreateObject("GameManager")->AddComponent<GameManager>();
  // The references are filled in by hand, because no scene is loaded to connect them.
  gm->levelManager = level;
  gm->awardPanel = award;
  gm->lostPanel = lost;
  // The second round reuses the same objects, so the panels are put back to their opening state at
  // the top of each round.
  for (const bool ready : {true, false}) {
    award->SetActive(true);
    lost->SetActive(false);
    ads->video.ready = ready;
    // The count runs on across rounds, so the difference is what this one click caused.
    const int before = ads->video.shows;
    gm->OnAwardPanelAwardClick();
    // The award panel closes in both cases; only what follows it depends on the video.
    EXPECT_FALSE(award->activeSelf());
    EXPECT_EQ(ads->video.shows - before, ready ? 1 : 0);
    EXPECT_EQ(lost->activeSelf(), !ready);
  }
}

TEST_F(AdmanagerTest, QuitDestroysTheBanner) {
  Make("Admanager");
  Frame();
  // The world is still alive after this call, so the count belongs to the quit and not to the
  // teardown of the fixture.
  world.Quit();
  EXPECT_EQ(ads->banners[0]->destroys, 1);
}

// The game's own handlers reach each point once: one video request at the level start button,
// one banner show at the pause, one hide at the resume.
TEST_F(AdmanagerTest, TheLevelStartPauseAndResumeHandlersReachTheirPointsOnce) {
  Make("Admanager");
  Frame();
  GameManager* gm = world.CreateObject("GameManager")->AddComponent<GameManager>();
  gm->soundManager = world.CreateObject("soundManager")->AddComponent<SoundManager>();
  gm->scoreManager = world.CreateObject("scoreManager")->AddComponent<ScoreManager>();
  RecordingBanner& banner = *ads->banners[0];

  // The manager's start has already asked for one video, so only the increase caused by the button
  // is compared.
  const std::size_t videoLoads = ads->video.loads.size();
  gm->LSPstartClick();
  EXPECT_EQ(ads->video.loads.size() - videoLoads, 1u) << "level start: one request for a video";

  gm->doInitRotate = false;
  gm->gameState = GameState::running;
  // Read after the level start, so that a show or hide from that step is not charged to the pause
  // or the resume.
  const int shows = banner.shows, hides = banner.hides;
  gm->doPause();
  EXPECT_EQ(banner.shows - shows, 1) << "pause: one show";
  EXPECT_EQ(banner.hides - hides, 0);
  gm->UnPause();
  EXPECT_EQ(banner.hides - hides, 1) << "resume: one hide";
  // Still one, so the resume does not bring the banner back.
  EXPECT_EQ(banner.shows - shows, 1);
}

}  // namespace
}  // namespace polyx::test
