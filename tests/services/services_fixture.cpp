/*
 * Drives a world and its services without a screen or sound device, and lets tests act and look
 * the way a player would. The constructor starts the world, Make puts the services on top, and
 * Frames advances both; Make or a direct assignment to services has to come before the first
 * frame, since each one ticks them.
 */
#include "services/services_fixture.h"

#include <cmath>

namespace polyx::test {

ServiceSettings TestSettings() {
  ServiceSettings s;
  s.source = "test settings";
  s.ads.appId = "ca-app-pub-1111222233334444~5555566666";
  s.ads.bannerUnitId = "ca-app-pub-1111222233334444/0000000001";
  s.ads.rewardedUnitId = "ca-app-pub-1111222233334444/0000000002";
  s.ads.testDeviceIds = {"00000000000000000000000000000ABC"};
  s.localAds.loadDelaySeconds = 1.5;
  s.localAds.videoSeconds = 5.0;
  s.social.shareBaseUrl = "https://polyx.example/share/polyx";
  s.localSocial.initDelaySeconds = 0.5;
  return s;
}

ServicesTest::ServicesTest() : audio(std::make_unique<NullAudioBackend>()) {
  world.SetAudio(&audio);
  world.log().SetPrintLevel(Log::Level::Error);
  world.input().SetScreenSize({540, 960});
  world.Begin();
}

void ServicesTest::Make(ServiceSettings settings) {
  services = std::make_unique<Services>(world, std::move(settings));
  // Borrowed pointers into the services object, valid only as long as it lives.
  ads = services->localAds();
  social = services->localSocial();
}

void ServicesTest::Frames(int n) {
  for (int i = 0; i < n; ++i) {
    world.Frame(static_cast<float>(kDt), kDt);
    services->Tick(kDt);
  }
}

// Rounds up to whole frames: 0.5 s is 30 frames, 0.51 s is 31. The small subtraction keeps a
// quotient that lands a hair above a whole number from costing an extra frame.
void ServicesTest::Seconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds / kDt - 1e-6))); }

bool ServicesTest::Press(const std::string& handler) {
  for (GameObject* o : world.objects()) {
    // A button inside a closed dialog is skipped, so a false result also tells that its dialog is
    // not open.
    if (!o->activeInHierarchy()) continue;
    if (auto* b = o->GetComponent<Button>(); b && b->enabled() && b->interactable && b->handler == handler) {
      b->Click();
      return true;
    }
  }
  return false;
}

std::vector<std::string> ServicesTest::AllWidgetTexts() const {
  std::vector<std::string> out;
  for (GameObject* o : world.objects()) {
    if (auto* t = o->GetComponent<Text>()) out.push_back(t->text);
    if (auto* b = o->GetComponent<Button>()) out.push_back(b->label);
  }
  return out;
}

bool ServicesTest::Shown(const std::string& name) const {
  GameObject* o = world.FindAny(name);
  return o && o->activeInHierarchy();
}

Text* ServicesTest::TextOf(const std::string& name) const {
  GameObject* o = world.FindAny(name);
  return o ? o->GetComponent<Text>() : nullptr;
}

}  // namespace polyx::test
