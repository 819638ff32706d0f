// The end of a level: the win sequence (bonuses, best score, unlocking, the tally revealed line by
// line) and the loss sequence (reason, lost panel).
#include "game/game_manager.h"

#include <cmath>

#include "audio/sound_manager.h"
#include "effects/disable_on_anim3d_text.h"
#include "game/level_heading.h"
#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"
#include "services/ad_points.h"

namespace polyx {

namespace {
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void Play(AudioSource* s) {
  if (s) s->Play();
}
void Pause(AudioSource* s) {
  if (s) s->Pause();
}
void SetText(Text* t, const std::string& s) {
  if (t) t->text = s;
}
std::string N(int v) { return std::to_string(v); }
}  // namespace

void GameManager::WriteCounters(const std::vector<Text*>& row) {
  for (size_t k = 0; k < row.size() && k < 6; ++k)
    if (row[k]) row[k]->text = N(scoreManager->Collected(static_cast<int>(k)));
}

void GameManager::GameWin() {
  doCancelAllMoves = true;
  HintLevelEnded(true);
  Show(HardToSolveText, false);
  Show(finalLevelGO, false);
  Show(buttonNextLevel, true);
  levelManager->stuckCounter = 0;
  // Banner point: the advertising manager shows the bottom banner here.
  ads::BannerPointOfWin();
  if (levelManager->currentLevel == scoreManager->lastClearedLevel) {
    if (levelManager->currentLevel == 320) {
      Show(finalLevelGO, true);
      Show(buttonNextLevel, false);
    } else {
      scoreManager->lastClearedLevel = levelManager->currentLevel + 1;
    }
  }
  Show(pauseButton, false);
  Pause(soundManager->inGameMusic);
  Play(soundManager->winMusic);
  SetText(infoAnimatedTextComponent, "Winner!");
  Show(infoAnimatedText, true);
  startVreme = static_cast<float>(world().time().realtimeSinceStartup);
  StartRoutine(GameWinWaitForAnimScore());
}

Routine GameManager::GameWinWaitForAnimScore() {
  // The last move's floating score lands before the tally, unless it takes longer than 4 s.
  auto rising = [this] {
    for (DisableOnAnim3DText* t : {score3Dtext1, score3Dtext2, score3Dtext3, score3Dtext4})
      if (t && t->radimoLi) return true;
    return false;
  };
  while (rising() && world().time().realtimeSinceStartup - startVreme < 4.0) co_await NextFrame();

  // Tenths of the level's time still left; a level with no time (or a clock past zero) earns none,
  // and a 0 / 0 never reaches the int conversion.
  const float left = levelManager->initTimer > 0.f ? levelManager->timer / levelManager->initTimer : 0.f;
  const int tenths = std::isfinite(left) && left > 0.f ? static_cast<int>(left * 10.f) : 0;
  timeBonus = 5 * tenths;
  movesBonus = 100 + 10 * (levelManager->moves - levelManager->initMoves);
  if (levelManager->noBonus) {
    timeBonus = 0;
    movesBonus = 0;
  }
  total = timeBonus + scoreManager->levelScore + movesBonus;
  hiscore = scoreManager->GetHiScore();
  if (hiscore < total) {
    gameScore += total - hiscore;
    hiscore = total;
    scoreManager->SetHiScore(hiscore);
    data_save_dirty = true;
    // Save point: the best-score file is written here.
    scoreManager->SaveScore();
    hiScoreBool = true;
  } else {
    hiScoreBool = false;
  }
  Show(FBWinButtonGO, false);
  if (levelManager->currentLevel >= 5) Show(FBWinButtonGO, hiScoreBool);
  StartRoutine(WinPanelAfter(1.0f));
  // Save point: the collection counters are written here when they changed.
  scoreManager->SaveAch();
}

Routine GameManager::WinPanelAfter(float delay) {
  co_await WaitForSeconds(delay);
  // A level left in the meantime (a new one may be running) keeps its panel to itself.
  if (gameState != GameState::winning) co_return;
  Show(infoAnimatedText, false);
  Show(newHiScoreGO, hiScoreBool);
  tt = 2.3f;
  nulti = prvi = drugi = treci = cetvrti = peti = true;
  SetText(winPanelScoreNumbers, "");
  SetText(winPanelScoreText, "");
  WriteCounters(GemCntWinPanel);
  Show(winPanel, true);
  HideMoveKnights();
  SetText(levelText, LevelHeading(levelManager->currentLevel, scoreManager->GetHiScore(), gameScore));
}

void GameManager::WinTallyStep() {
  struct Stage {
    float below;
    bool* flag;
    int lines;  // how many of the tally's lines this stage shows
  };
  const Stage stages[6] = {{0.3f, &nulti, 8}, {0.6f, &prvi, 7}, {0.9f, &drugi, 5},
                           {1.2f, &treci, 3}, {1.5f, &cetvrti, 2}, {1.8f, &peti, 1}};
  static const char* const kLabels[8] = {"SCORE:", "TIME BONUS:", "MOVES BONUS:", "", "TOTAL:", "", "HISCORE:", "GAME SCORE:"};
  for (const Stage& st : stages) {
    if (!(tt < st.below && *st.flag)) continue;
    const std::string numbers[8] = {N(scoreManager->levelScore),
                                    "5 X " + N(timeBonus / 5) + " = " + N(timeBonus),
                                    "10 X " + N(movesBonus / 10) + " = " + N(movesBonus),
                                    "",
                                    N(total),
                                    "",
                                    N(hiscore),
                                    N(gameScore)};
    std::string labels, nums;
    for (int i = 0; i < st.lines; ++i) {
      if (i > 0) {
        labels += "\n";
        nums += "\n";
      }
      labels += kLabels[i];
      nums += numbers[i];
    }
    SetText(winPanelScoreText, labels);
    SetText(winPanelScoreNumbers, nums);
    Play(soundManager->coin);
    *st.flag = false;
    break;
  }
  if (tt > 0.f) tt -= world().time().deltaTime;
}

void GameManager::GameOver(const std::string& reason) {
  // Reward point: the advertising manager asks for a new rewarded video here.
  ads::RewardPointOfLoss();
  doCancelAllMoves = true;
  HintLevelEnded(false);
  Show(HardToSolveText, false);
  Show(pauseButton, false);
  Pause(soundManager->inGameMusic);
  Play(soundManager->gameOverMusic);
  SetText(textLostReason, reason);
  // Banner point: the advertising manager shows the bottom banner here.
  ads::BannerPointOfLoss();
  SetText(infoAnimatedTextComponent, "Level lost!");
  Show(infoAnimatedText, true);
  if (levelScoreText) levelScoreText->SetEnabled(false);
  StartRoutine(GameOverCo(2.8f));
  // Save point: the collection counters are written here when they changed.
  scoreManager->SaveAch();
}

Routine GameManager::GameOverCo(float delay) {
  co_await WaitForSeconds(delay);
  // A level left in the meantime (a new one may be running) keeps its panel to itself.
  if (gameState != GameState::lost) co_return;
  Show(infoAnimatedText, false);
  // Award point: the award panel may stand in for the lost panel here.
  if (!ads::AwardPoint()) Show(lostPanel, true);
  HideMoveKnights();
  WriteCounters(GemCntLostPanel);
}

void GameManager::HideMoveKnights() {
  // The end panel stands for the level now: the knights of its moves would only peek out below
  // it. The next level start brings back as many as it grants (the indicators count from 0).
  for (GameObject* h : horse) Show(h, false);
}

}  // namespace polyx
