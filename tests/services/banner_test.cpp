// The local house-ad banner: on screen only once it has an ad and while it is shown, gone for good
// once destroyed, and never there when the ad network cannot be reached or the unit id is bad.
#include "services/services_fixture.h"

namespace polyx::test {
namespace {

class BannerTest : public ServicesTest {
 protected:
  void SetUp() override { Make(); }
  BannerView* MakeBanner(const std::string& unitId) {
    BannerView* b = ads->CreateBanner(unitId, AdSize::SmartBanner, AdPosition::Bottom);
    AdRequest request;
    request.testDevices = services->settings().BannerTestDevices();
    b->Load(request);
    return b;
  }
  bool OnScreen() const { return Shown("AdBanner"); }
};

TEST_F(BannerTest, ShowsOnlyWhenLoadedAndShown) {
  BannerView* b = MakeBanner(services->settings().ads.bannerUnitId);
  b->Show();  // asked for before the ad has arrived
  EXPECT_FALSE(b->visible());
  EXPECT_FALSE(OnScreen());
  Seconds(1.5);
  EXPECT_TRUE(b->visible());
  EXPECT_TRUE(OnScreen());
  EXPECT_TRUE(services->state().bannerVisible);
  EXPECT_NE(TextOf("AdBannerText")->text.find("320 levels of physics puzzles"), std::string::npos);

  b->Hide();
  EXPECT_FALSE(OnScreen());
  EXPECT_FALSE(ads->bannerVisible());
  b->Show();
  EXPECT_TRUE(OnScreen());

  b->Destroy();
  EXPECT_FALSE(OnScreen());
  b->Show();
  b->Load(AdRequest{});
  Seconds(1.5);
  EXPECT_FALSE(OnScreen()) << "a destroyed banner stays gone";
  EXPECT_FALSE(ads->bannerVisible());
}

TEST_F(BannerTest, LoadedButNotShownStaysHidden) {
  BannerView* b = MakeBanner(services->settings().ads.bannerUnitId);
  Seconds(2.0);
  EXPECT_FALSE(b->visible());
  EXPECT_FALSE(OnScreen());
}

TEST_F(BannerTest, NeverAppearsWithoutAnAd) {
  struct Case {
    const char* what;
    bool reachable;
    std::string unitId;
  };
  const std::vector<Case> cases = {
      {"offline", false, "ca-app-pub-1111222233334444/0000000001"},
      {"malformed unit id", true, "ca-app-pub-1111222233334444-0000000001"},
      {"empty unit id", true, ""},
  };
  for (const Case& c : cases) {
    ads->SetReachable(c.reachable);
    BannerView* b = ads->CreateBanner(c.unitId, AdSize::SmartBanner, AdPosition::Bottom);
    b->Load(AdRequest{});
    b->Show();
    Seconds(2.0);
    EXPECT_FALSE(b->visible()) << c.what;
    EXPECT_FALSE(ads->bannerVisible()) << c.what;
  }
}

TEST_F(BannerTest, SitsAlongTheBottomInsideTheBandTheGameKeepsClear) {
  BannerView* b = MakeBanner(services->settings().ads.bannerUnitId);
  b->Show();
  Seconds(1.5);
  const glm::vec4 r = ScreenRectOf(world.FindAny("AdBannerStrip"), {540, 960});
  EXPECT_LT(r.y, 20.f);                  // at the bottom edge (origin lower-left)
  EXPECT_LE(r.y + r.w, kBannerSafeBottom);  // inside the band the game's canvases keep clear
  EXPECT_GT(r.z, 500.f);          // nearly the full width
  EXPECT_LT(r.w, 120.f);          // a strip, not a panel
  EXPECT_GT(CanvasOf(world.FindAny("AdBannerStrip"))->sortOrder, 100);
}

TEST_F(ServicesTest, MalformedAppIdMeansNoAds) {
  ServiceSettings s = TestSettings();
  s.ads.appId = "ca-app-pub-1111222233334444/5555566666";  // a unit id where the app id belongs
  Make(s);
  EXPECT_TRUE(world.log().HasError("is not an app id"));
  BannerView* b = services->ads().CreateBanner(s.ads.bannerUnitId, AdSize::SmartBanner, AdPosition::Bottom);
  b->Load(AdRequest{});
  b->Show();
  VideoRecorder recorder;
  services->ads().rewardedVideo().AddListener(&recorder);
  services->ads().rewardedVideo().Load(AdRequest{}, s.ads.rewardedUnitId);
  Seconds(2.0);
  EXPECT_FALSE(b->visible());
  EXPECT_EQ(recorder.events, std::vector<std::string>{"failed:the ad network is not set up"});
  services->ads().rewardedVideo().RemoveListener(&recorder);
}

}  // namespace
}  // namespace polyx::test
