// Pausing a level and the pause menu's resume, restart and leave buttons.
#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "progress/score_manager.h"
#include "services/ad_points.h"
#include "ui/ui_common.h"

namespace polyx {

using ui::Play;
using ui::Show;

void GameManager::doPause() {
  Play(soundManager->buttonSFX);
  if (paused) {
    paused = false;
    world().time().timeScale = 1.f;
    Show(pauseButton, true);
    Show(pauseMenuPanel, false);
    if (soundManager->inGameMusic) soundManager->inGameMusic->UnPause();
    if (soundManager->pauseMusic) soundManager->pauseMusic->Stop();
    return;
  }
  // Only a level in play pauses: a tap on the pause button (or the back key) while the board swings
  // back for a level start, or while a level is being lost or won, would leave a paused game that
  // the level start or the end panels then run on under a frozen clock.
  if (gameState != GameState::running) return;
  doCancelAllMoves = true;
  gameState = GameState::paused;
  // Banner point: the advertising manager shows the bottom banner here.
  ads::BannerPointOfPause();
  paused = true;
  world().time().timeScale = 0.f;
  Show(pauseMenuPanel, true);
  ui::WriteCounters(*scoreManager, GemCntPausePanel);
  Show(pauseButton, false);
  if (soundManager->inGameMusic) soundManager->inGameMusic->Pause();
  Play(soundManager->pauseMusic);
}

void GameManager::UnPause() {
  gameState = GameState::running;
  // Banner point: the advertising manager hides the bottom banner here.
  ads::BannerPointOfResume();
  doPause();
}

void GameManager::pauseMenuRestartClick() {
  if (gameState == GameState::menu) return;
  Show(HardToSolveText, false);
  gameState = GameState::menu;
  doPause();
  levelManager->ClearTheBoard();
  LSPstartClick();
}

void GameManager::pauseMenuExitClick() {
  if (gameState == GameState::menu) return;
  Play(soundManager->buttonSFX);
  Show(HardToSolveText, false);
  gameState = GameState::menu;
  doPause();
  ReturnToLevelSelection();
  // Save point: the collection counters are written when they changed.
  scoreManager->SaveAch();
}

void GameManager::ReturnToLevelSelection() {
  levelManager->ClearTheBoard();
  SetLevelSelectionPanelComponents();
  if (soundManager->gameOverMusic) soundManager->gameOverMusic->Stop();
  if (soundManager->winMusic) soundManager->winMusic->Stop();
  if (AudioSource* intro = soundManager->introMusic) {
    intro->SetVolume(0.f);
    inMenuMusicVol = 0.f;
    intro->UnPause();
  }
  if (soundManager->inGameMusic) soundManager->inGameMusic->Pause();
}

}  // namespace polyx
