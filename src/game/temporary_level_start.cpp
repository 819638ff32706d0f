// TEMPORARY: a direct level start until the level selection panel brings the real one. It walks
// the level start's own road: the state goes to menu before the board is cleared, the music is
// switched over, the play field swings back to rest, and only then is the level built and the
// state set to running.
#include "game/game_manager.h"

#include "audio/sound_manager.h"
#include "game/level_heading.h"
#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"

namespace polyx {

void GameManager::TemporaryStartLevel(int level) {
  temporaryStartFailed = false;
  gameState = GameState::menu;
  levelManager->ClearTheBoard();
  levelManager->currentLevel = level;
  if (soundManager->winMusic) soundManager->winMusic->Stop();
  if (soundManager->gameOverMusic) soundManager->gameOverMusic->Stop();
  if (soundManager->introMusic) soundManager->introMusic->Pause();
  if (soundManager->gamestart && !soundManager->gamestart->isPlaying()) soundManager->gamestart->Play();
  doInitRotateIterations = 1000;
  doInitRotate = true;
  StartRoutine(TemporaryStartRoutine(level));
}

Routine GameManager::TemporaryStartRoutine(int level) {
  while (doInitRotate) co_await NextFrame();
  TemporaryBuildLevel(level);
}

void GameManager::TemporaryBuildLevel(int level) {
  if (!levelManager->StartLevel(level)) {
    temporaryStartFailed = true;
    return;
  }
  if (levelScoreText) levelScoreText->text = std::to_string(0);
  SetGameComponents();
  if (levelText) levelText->text = LevelHeading(level, scoreManager->GetHiScore(), gameScore);
  if (game) game->SetActive(true);
  if (soundManager->inGameMusic && !soundManager->inGameMusic->isPlaying()) {
    inGameMusicVol = 0.f;
    soundManager->inGameMusic->SetVolume(0.f);
    soundManager->inGameMusic->Play();
  }
  gameState = GameState::running;
}

}  // namespace polyx
