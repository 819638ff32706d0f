// The two share buttons: the level selection's (the selected level) and the win panel's (the
// level just won). Both post through the sharing manager.
#include "game/game_manager.h"
#include "services/fb_manager.h"

namespace polyx {

void GameManager::FBClickLSP() {
  if (FBManager::Instance) FBManager::Instance->ShareLink();
}

void GameManager::FBClickWinnerPanel() {
  if (FBManager::Instance) FBManager::Instance->ShareLink();
}

}  // namespace polyx
