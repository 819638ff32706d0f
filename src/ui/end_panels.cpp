// The buttons of the win and lost panels: next level, play again, and back to the level selection.
#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "ui/ui_common.h"

namespace polyx {

void GameManager::WinNextClick() {
  if (gameState == GameState::menu) return;
  gameState = GameState::menu;
  levelManager->ClearTheBoard();
  if (levelManager->currentLevel < LevelManager::kNumberOfLevels) levelManager->currentLevel += 1;
  // No sound of its own: the level start plays the button sound.
  LSPstartClick();
}

void GameManager::LostWinRestartClick() {
  if (gameState == GameState::menu) return;
  gameState = GameState::menu;
  levelManager->ClearTheBoard();
  LSPstartClick();
}

void GameManager::WinOnExitClick() {
  if (levelManager->currentLevel < LevelManager::kNumberOfLevels) levelManager->currentLevel += 1;
  LostOnExitClick();
}

void GameManager::LostOnExitClick() {
  gameState = GameState::menu;
  ui::Play(soundManager->buttonSFX);
  ReturnToLevelSelection();
}

}  // namespace polyx
