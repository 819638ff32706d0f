#include "services/admanager.h"

#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/services/services.h"

namespace polyx {

Admanager* Admanager::Instance = nullptr;

namespace {
constexpr float kRetryDelaySeconds = 1.5f;
}  // namespace

AdNetwork* Admanager::Network() const {
  Services* s = world().services();
  return s ? &s->ads() : nullptr;
}

void Admanager::Awake() {
  if (Instance && Instance != this) {
    // One advertising manager per run: a second one leaves before it sets anything going.
    duplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  Instance = this;
  if (Services* s = world().services()) {
    bannerViewCA = s->settings().ads.bannerUnitId;
    rewardAdCA = s->settings().ads.rewardedUnitId;
  }
}

void Admanager::Start() {
  if (duplicate_) return;
  rew = false;
  AdNetwork* ads = Network();
  if (!ads) {
    world().log().Error("Admanager: no advertising network; no banner and no rewarded videos");
    return;
  }
  bannerViewBottom = ads->CreateBanner(bannerViewCA, AdSize::SmartBanner, AdPosition::Bottom);
  if (bannerViewBottom) {
    AdRequest request;
    request.testDevices = world().services()->settings().BannerTestDevices();
    bannerViewBottom->Load(request);
  }
  requestNewReward();
}

void Admanager::requestNewReward() {
  AdNetwork* ads = Network();
  if (!ads) return;
  rewardAd = &ads->rewardedVideo();
  const AdRequest request;  // the rewarded video's request names no test devices
  if (!rewardBasedEventHandlersSet) {
    // The video object is shared for the whole run, so one subscription serves every load.
    rewardAd->AddListener(this);
    rewardBasedEventHandlersSet = true;
  }
  rewardAd->Load(request, rewardAdCA);
}

bool Admanager::RewardLoaded() const { return rewardAd && rewardAd->IsLoaded(); }

void Admanager::BannerViewBottomShow(bool s) {
  if (!bannerViewBottom) return;
  if (s) bannerViewBottom->Show();
  else bannerViewBottom->Hide();
}

void Admanager::HandleRewardBasedVideoLoaded() {}

void Admanager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  if (GameManager* gm = GameManager::instance) gm->doNotify("Rewarded video not available...");
}

void Admanager::HandleRewardBasedVideoOpened() {}

void Admanager::HandleRewardBasedVideoStarted() {}

void Admanager::HandleRewardBasedVideoRewarded(double amount, const std::string& type) {
  if (!(amount > 0.0)) return;  // an empty reward grants no retry
  GameManager* gm = GameManager::instance;
  if (gm && gm->levelManager) gm->levelManager->stuckCounter = 0;
  rew = true;
}

void Admanager::HandleRewardBasedVideoClosed() {
  if (rew) {
    StartRoutine(AwInit(kRetryDelaySeconds));
    return;
  }
  GameManager* gm = GameManager::instance;
  // Only over the lost level it was offered for: not over a level played since.
  if (gm && gm->lostPanel && gm->gameState == GameState::lost) gm->lostPanel->SetActive(true);
}

void Admanager::HandleRewardBasedVideoLeftApplication() {}

Routine Admanager::AwInit(float delay) {
  co_await WaitForSeconds(delay);
  GameManager* gm = GameManager::instance;
  if (!gm) co_return;
  gm->doNotify("Starting rewarded level...");
  // From the lost state the restart clears the board and starts the same level again.
  gm->LostWinRestartClick();
}

void Admanager::DestroyBanner() {
  if (!bannerViewBottom) return;
  bannerViewBottom->Destroy();
  bannerViewBottom = nullptr;
}

void Admanager::OnApplicationQuit() { DestroyBanner(); }

void Admanager::OnDestroy() {
  if (duplicate_) return;
  DestroyBanner();
  if (rewardAd && rewardBasedEventHandlersSet) rewardAd->RemoveListener(this);
  if (Instance == this) Instance = nullptr;
}

}  // namespace polyx
