// The award panel: the offer of a rewarded video to a player who lost the same level four times
// in a row. Watching it leads to the rewarded retry (Admanager); declining starts the count anew.
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/game_object.h"
#include "platform/services/rewarded_video.h"
#include "services/admanager.h"

namespace polyx {

namespace {
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void GameManager::OnAwardPanelAwardClick() {
  Show(awardPanel, false);
  Admanager* ads = Admanager::Instance;
  // The offer stood when the panel opened; a video gone since then leaves the plain lost panel.
  if (ads && ads->RewardLoaded()) ads->rewardAd->Show();
  else Show(lostPanel, true);
}

void GameManager::OnAwardPanelCancelClick() {
  Show(awardPanel, false);
  Show(lostPanel, true);
  levelManager->stuckCounter = 0;
}

}  // namespace polyx
