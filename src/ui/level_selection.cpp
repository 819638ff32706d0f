// The level selection panel: choosing a level within 1 .. lastClearedLevel, and the level start
// that every way into a level goes through.
#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "game/level_heading.h"
#include "levels/level_manager.h"
#include "levels/level_table.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"
#include "services/ad_points.h"
#include "ui/level_number_text.h"
#include "ui/ui_common.h"

#include <algorithm>
#include <optional>

namespace polyx {

using ui::Play;
using ui::Show;

void GameManager::SetLevelSelectionPanelComponents() {
  for (GameObject* o : {infoAnimatedText, cmbAnimatedText}) Show(o, false);
  Show(levelSelectionPanel, true);
  for (GameObject* o : {game, mainMenuPanel, mainMenuObjects}) Show(o, false);
  for (GameObject* o : {mainmenuBG, imagePolyx, shadowMusic, shadowSFX}) Show(o, true);
  for (GameObject* o : {gamePanel, pauseMenuPanel, pauseButton, winPanel, lostPanel, awardPanel, gameBG, newHiScoreGO,
                        text3D1, text3D2, text3D3, text3D4, cancelButton})
    Show(o, false);
  ui::WriteCounters(*scoreManager, GemCntLSP);
  UpdateLSPLevelNo();
}

void GameManager::UpdateLSPLevelNo() {
  const int level = levelManager->currentLevel;
  const int best = scoreManager->GetHiScore();
  if (inputField) inputField->SetText(std::to_string(level));
  if (LSPScoreText)
    LSPScoreText->text = "<Size=17>LEVEL HIGH SCORE:</size>\n" + std::to_string(best) +
                         "\n<Size=17>GAME SCORE:</size>\n" + std::to_string(gameScore);
  if (LSPTimeText) LSPTimeText->text = ShortestFloatText(levelManager->GetLevelTime());
  if (LSPMovesText) LSPMovesText->text = std::to_string(levelManager->GetLevelMoves());
  // Sharing needs a best score to show, and only from level 5 on.
  if (FBLSPButton) FBLSPButton->interactable = best >= 1 && level >= 5;
  // A step that cannot move shows as disabled: down at level 1, up at the last unlocked level.
  const bool up = level < scoreManager->lastClearedLevel, down = level > 1;
  for (Button* b : {buttonLSPNext, buttonLSPNextRapid})
    if (b) b->interactable = up;
  for (Button* b : {buttonLSPPrev, buttonLSPPrevRapid})
    if (b) b->interactable = down;
  Show(LSPLockGO, false);
}

namespace {
int Clamp(int level, int highest) { return std::clamp(level, 1, std::max(1, highest)); }
}  // namespace

void GameManager::LSPPrev() {
  Play(soundManager->buttonSFX);
  if (levelManager->currentLevel > 1) levelManager->currentLevel -= 1;
  UpdateLSPLevelNo();
}

void GameManager::LSPNext() {
  Play(soundManager->buttonSFX);
  if (levelManager->currentLevel < scoreManager->lastClearedLevel) levelManager->currentLevel += 1;
  UpdateLSPLevelNo();
}

void GameManager::LSPPrevRapid() {
  Play(soundManager->buttonSFX);
  levelManager->currentLevel = Clamp(levelManager->currentLevel - 10, scoreManager->lastClearedLevel);
  UpdateLSPLevelNo();
}

void GameManager::LSPNextRapid() {
  Play(soundManager->buttonSFX);
  levelManager->currentLevel = Clamp(levelManager->currentLevel + 10, scoreManager->lastClearedLevel);
  UpdateLSPLevelNo();
}

void GameManager::OnEidtLSPLevelText(InputField* input) {
  Play(soundManager->buttonSFX);
  std::optional<int> locked;
  if (input && !input->text.empty()) {
    // Text that is no whole number keeps the level; the refresh writes it back into the field.
    if (const auto typed = ParseLevelNumber(input->text)) {
      levelManager->currentLevel = Clamp(*typed, scoreManager->lastClearedLevel);
      if (*typed > scoreManager->lastClearedLevel && *typed <= numberOfLevels) locked = *typed;
    }
  }
  UpdateLSPLevelNo();
  // A level not yet unlocked is not silently swapped for another: the player is told why.
  if (locked) {
    Show(LSPLockGO, true);
    doNotify("Level " + std::to_string(*locked) + " is locked");
  }
}

void GameManager::LSPstartClick() {
  // A second request while the board still swings back for the first (a double tap on start)
  // would build the level twice, one board on top of the other.
  if (doInitRotate) return;
  // Reward point: the advertising manager asks for a rewarded video here when none is ready.
  ads::RewardPointOfLevelStart();
  levelStartFailed = false;
  Play(soundManager->buttonSFX);
  if (soundManager->winMusic) soundManager->winMusic->Stop();
  if (soundManager->gameOverMusic) soundManager->gameOverMusic->Stop();
  if (soundManager->introMusic) soundManager->introMusic->Pause();
  if (soundManager->gamestart && !soundManager->gamestart->isPlaying()) soundManager->gamestart->Play();
  doInitRotateIterations = 1000;
  doInitRotate = true;
  StartRoutine(coLSPStartClick());
}

Routine GameManager::coLSPStartClick() {
  // The panel stays on screen while the play field swings back to rest.
  while (doInitRotate) co_await NextFrame();

  if (!levelManager->StartLevel(levelManager->currentLevel)) {
    RefuseLevelStart();
    co_return;
  }
  if (levelScoreText) levelScoreText->text = "0";
  HintLevelStarted();
  SetGameComponents();
  if (levelText) levelText->text = LevelHeading(levelManager->currentLevel, scoreManager->GetHiScore(), gameScore);
  Show(game, true);
  if (AudioSource* music = soundManager->inGameMusic; music && !music->isPlaying()) {
    inGameMusicVol = 0.f;
    music->SetVolume(0.f);
    music->Play();
  }
  gameState = GameState::running;
  // Banner point: the advertising manager hides the bottom banner here and uses up a granted reward.
  ads::BannerPointOfLevelStart();
}

void GameManager::RefuseLevelStart() {
  // A level without a file or without shapes would be an empty board, won at once: it is not
  // played. The player stays on (or comes back to) the level selection, told which level failed.
  levelStartFailed = true;
  SetLevelSelectionPanelComponents();
  if (soundManager->gamestart) soundManager->gamestart->Stop();
  if (AudioSource* intro = soundManager->introMusic) {
    intro->SetVolume(0.f);
    inMenuMusicVol = 0.f;
    intro->UnPause();
  }
  if (soundManager->inGameMusic) soundManager->inGameMusic->Pause();
  doNotify("Level " + std::to_string(levelManager->currentLevel) + " could not be loaded");
}

void GameManager::LSPbackClick() {
  Play(soundManager->buttonSFX);
  SetMainMenuComponents();
}

}  // namespace polyx
