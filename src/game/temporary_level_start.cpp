// TEMPORARY: a direct level start until the level selection panel brings the real one. It walks
// the same road as the level start: the state goes to menu before the board is cleared, the play
// field swings back to rest, then the level is built and the state becomes running.
#include "game/game_manager.h"

#include "audio/sound_manager.h"
#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"

namespace polyx {

void GameManager::TemporaryStartLevel(int level) {
  temporaryStartFailed = false;
  StartRoutine(TemporaryStartRoutine(level));
}

Routine GameManager::TemporaryStartRoutine(int level) {
  gameState = GameState::menu;
  levelManager->ClearTheBoard();
  doInitRotateIterations = 1000;
  doInitRotate = true;
  while (doInitRotate) co_await NextFrame();
  levelManager->currentLevel = level;
  if (!levelManager->StartLevel(level)) {
    temporaryStartFailed = true;
    co_return;
  }
  SetGameComponents();
  if (soundManager->introMusic) soundManager->introMusic->Pause();
  if (soundManager->winMusic) soundManager->winMusic->Stop();
  if (soundManager->gameOverMusic) soundManager->gameOverMusic->Stop();
  if (soundManager->inGameMusic && !soundManager->inGameMusic->isPlaying()) {
    soundManager->inGameMusic->SetVolume(0.f);
    inGameMusicVol = 0.f;
    soundManager->inGameMusic->Play();
  }
  gameState = GameState::running;
}

}  // namespace polyx
