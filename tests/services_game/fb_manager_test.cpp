// The sharing manager's links and start-up, in a world with the local social network and no
// controller: the links built from the base address, one manager a run, and nothing shared
// before the network has started.
#include "platform/audio/null_audio_backend.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/services/local_social_network.h"
#include "platform/services/services.h"
#include "services/fb_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace polyx::test {
namespace {

class FBManagerTest : public ::testing::Test {
 protected:
  FBManagerTest() : audio(std::make_unique<NullAudioBackend>()) {
    world.SetAudio(&audio);
    world.log().SetPrintLevel(Log::Level::Error);
    ServiceSettings s;
    s.ads.appId = "ca-app-pub-1111222233334444~5555566666";
    s.social.shareBaseUrl = "https://polyx.example/share/polyx";
    s.localSocial.initDelaySeconds = 0.5;
    services = std::make_unique<Services>(world, std::move(s));
    world.SetServices(services.get());
    world.Begin();
  }
  ~FBManagerTest() override { FBManager::Instance = nullptr; }

  FBManager* Make(const std::string& name) { return world.CreateObject(name)->AddComponent<FBManager>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world.Frame(1.f / 60.f, 1.0 / 60.0);
      services->Tick(1.0 / 60.0);
    }
  }

  AudioSystem audio;
  std::unique_ptr<Services> services;  ///< outlives the world, as in the app
  World world;
};

TEST_F(FBManagerTest, LinksAreTheBaseAddressAndATwoDigitNumber) {
  FBManager* fb = Make("FBManager");
  Frames(1);
  const std::string base = "https://polyx.example/share/polyx";
  EXPECT_EQ(fb->urls, (std::vector<std::string>{base + "01/", base + "02/", base + "03/", base + "04/", base + "05/",
                                                base + "06/"}));
  fb->InitUrls(12);
  ASSERT_EQ(fb->urls.size(), 12u);
  EXPECT_EQ(fb->urls[8], base + "09/");
  EXPECT_EQ(fb->urls[11], base + "12/");
  for (const int none : {0, -3}) {
    fb->InitUrls(none);
    EXPECT_TRUE(fb->urls.empty()) << none;
  }
}

TEST_F(FBManagerTest, TheTitleNamesTheLevelAndTheScoreAsPlainNumbers) {
  EXPECT_EQ(FBManager::ShareTitle(5, 431), "I have completed POLYX level 5 and got a score of 431.");
  EXPECT_EQ(FBManager::ShareTitle(320, 0), "I have completed POLYX level 320 and got a score of 0.");
}

TEST_F(FBManagerTest, OneManagerARunAndTheAppActivatedOnceTheNetworkHasStarted) {
  FBManager* first = Make("FBManager");
  Make("FBManager (2)");
  Frames(2);
  EXPECT_EQ(FBManager::Instance, first);
  EXPECT_EQ(world.FindAny("FBManager (2)"), nullptr);
  LocalSocialNetwork* social = services->localSocial();
  EXPECT_FALSE(social->isInitialized());
  // Before the network is ready a share button does nothing: no dialog, no callback later.
  first->ShareLink();
  Frames(60);
  EXPECT_EQ(social->dialogShown(), SocialDialog::None);
  EXPECT_TRUE(social->isInitialized());
  EXPECT_EQ(social->appActivations(), 1);
  EXPECT_FALSE(first->IsLoggedIn());
}

}  // namespace
}  // namespace polyx::test
