/*
 * Ties moments of play to the advertising manager through free functions that keep no state of
 * their own. A granted retry travels in the manager's `rew` flag: the limits step reads it and the
 * banner step of the level start clears it. The limits step must therefore run first, or the retry
 * is lost.
 */
#include "services/ad_points.h"

#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/game_object.h"
#include "services/admanager.h"

namespace polyx::ads {

namespace {
// The fourth start of a level in a row has a stuckCounter of 3.
constexpr int kStuckStartsBeforeOffer = 3;

void RequestIfNoneReady() {
  if (Admanager* a = Admanager::Instance; a && !a->RewardLoaded()) a->requestNewReward();
}

void ShowBanner(bool on) {
  if (Admanager* a = Admanager::Instance) a->BannerViewBottomShow(on);
}
}  // namespace

void RewardPointOfLevelStart() { RequestIfNoneReady(); }

void RewardPointOfStartLevel(LevelManager& level) {
  Admanager* a = Admanager::Instance;
  if (!a || !a->rew) return;
  level.timer = kRewardedSeconds;
  level.moves = kRewardedMoves;
  level.noBonus = true;
}

void BannerPointOfLevelStart() {
  Admanager* a = Admanager::Instance;
  if (!a) return;
  a->BannerViewBottomShow(false);
  // A granted reward serves exactly this one level start.
  a->rew = false;
}

void BannerPointOfWin() { ShowBanner(true); }

void RewardPointOfLoss() { RequestIfNoneReady(); }

void BannerPointOfLoss() { ShowBanner(true); }

bool AwardPoint() {
  Admanager* a = Admanager::Instance;
  GameManager* gm = GameManager::instance;
  if (!a || !gm || !gm->levelManager || !gm->awardPanel) return false;
  // Both conditions must hold: a count of 2 offers nothing even with a video ready. No video is
  // requested here, so one must have loaded already.
  if (gm->levelManager->stuckCounter < kStuckStartsBeforeOffer || !a->RewardLoaded()) return false;
  gm->awardPanel->SetActive(true);
  return true;
}

void BannerPointOfPause() { ShowBanner(true); }

void BannerPointOfResume() { ShowBanner(false); }

}  // namespace polyx::ads
