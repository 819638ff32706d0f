// The controller's per-frame work, in its fixed order: touches, return to rest, the running
// level's clock, indicators and end tests, the displayed score, the music fade, the back key and
// the win tally, and last the settling delay that decides when a move has finished.
#include "game/game_manager.h"

#include "audio/sound_manager.h"
#include "effects/disable_on_anim3d_text.h"
#include "effects/simple_camera_shake.h"
#include "levels/level_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/collider.h"
#include "platform/scene/render_components.h"
#include "platform/scene/rigidbody.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"

#include <algorithm>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

namespace polyx {

namespace {
glm::quat AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 0.f, 1.f)); }
}  // namespace

void GameManager::Update() {
  // A tap on the welcome panel, from the second start on, opens the menu at once.
  if (welcomeSkippable && !startUpDone)
    for (const Touch& t : world().input().touches()) welcomeSkipped = welcomeSkipped || t.phase == TouchPhase::Began;

  // 1 and 2: touches and the return to rest orientation.
  if (world().input().touchCount() > 0) RouteTouches();
  if (doInitRotate) ReturnToRest();
  UpdateLaunchHint();
  UpdateHint();

  // 3: the running level; the state is tested once, here.
  if (gameState == GameState::running) {
    FrameRunningWork();
  } else if (soundManager->ticking && soundManager->ticking->isPlaying()) {
    soundManager->ticking->Stop();
  }

  // 4: the displayed level score climbs towards the banked one in large steps first.
  if (gameState != GameState::menu) {
    const int t = scoreManager->levelScore;
    if (_levelScore < t) {
      if (_levelScore < t - 500) _levelScore += 500;
      else if (_levelScore < t - 100) _levelScore += 100;
      else if (_levelScore < t - 10) _levelScore += 10;
      else _levelScore += 1;
    }
    if (levelScoreText) levelScoreText->text = std::to_string(_levelScore);
  }

  // 5: music fade-in, 2 s from silence.
  const float dt = world().time().deltaTime;
  if (!musicMute) {
    if (inGameMusicVol < 1.f) {
      inGameMusicVol += dt * 0.5f;
      if (soundManager->inGameMusic) soundManager->inGameMusic->SetVolume(std::clamp(inGameMusicVol, 0.f, 1.f));
    }
    if (inMenuMusicVol < 1.f) {
      inMenuMusicVol += dt * 0.5f;
      if (soundManager->introMusic) soundManager->introMusic->SetVolume(std::clamp(inMenuMusicVol, 0.f, 1.f));
    }
  }

  // 6: the back key; then the win tally while the win panel is the top panel, even when the key
  // has just left it.
  if (BackKeyStep()) WinTallyStep();

  // 7: the settling delay. A move is finished only after a frame in which no shape was fast.
  if (moveDelay > 0.f) moveDelay -= dt;
  else moveDetected = false;
}

void GameManager::FrameRunningWork() {
  const float timer = levelManager->timer;

  // 3.1 clock
  const int s = static_cast<int>(timer);
  minutes = s / 60;
  if (minutes != prevMinutes) {
    if (minHandRT) minHandRT->gameObject()->SetLocalRotation(AboutZ(-6.f * static_cast<float>(minutes) + 95.f));
    prevMinutes = minutes;
  }
  if (secHandRT) secHandRT->gameObject()->SetLocalRotation(AboutZ(-6.f * timer + 95.f));
  if (timerText) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, s % 60);
    timerText->text = buf;
  }
  ShowClockWarning(timer < kClockWarningSeconds);

  // 3.2 move indicators
  if (levelManager->moves != levelManager->prevMoves) {
    levelManager->prevMoves = levelManager->moves;
    for (size_t i = 0; i < horse.size(); ++i) {
      GameObject* h = horse[i];
      if (!h) continue;
      const bool available = static_cast<int>(i) < levelManager->moves;
      if (available && !h->activeSelf()) {
        h->SetActive(true);
        if (auto* a = h->GetComponent<Animator>()) a->SetTrigger("up");
      } else if (!available && h->activeSelf()) {
        if (auto* a = h->GetComponent<Animator>()) a->SetTrigger("down");
      }
    }
  }

  // 3.3 overpopulation
  if (levelManager->PolyxObjCount() >= maxPolyxObj) {
    gameState = GameState::lost;
    GameOver("OVERPOPULATED");
  }

  // 3.4 time-out: the frame drops away; the level goes on until a shape falls off.
  if (timer <= 0.f && considerTimer) {
    considerTimer = false;
    if (Camera* cam = world().mainCamera())
      if (auto* shake = cam->gameObject()->GetComponent<SimpleCameraShake>()) shake->StartShake();
    if (soundManager->ticking) soundManager->ticking->Stop();
    for (Collider* c : {framec4, framec3, framec2, framec1})
      if (c) c->SetEnabled(false);
    if (frameGO)
      if (auto* rb = frameGO->GetComponent<Rigidbody>()) rb->SetKinematic(false);
    if (soundManager->fallingFrame) soundManager->fallingFrame->Play();
  }

  // 3.5 settling
  if (!moveDetected) SettleMove();

  // 3.6 ticking for the last seconds
  if (timer < 6.0f && soundManager->ticking && !soundManager->ticking->isPlaying() && considerTimer)
    soundManager->ticking->Play();
}

void GameManager::ShowClockWarning(bool on) {
  // The clock turns red with the ticking, so the player sees the frame is about to drop.
  const glm::vec4 warning(0.86f, 0.12f, 0.10f, 1.f);
  if (timerText) timerText->colour = on ? warning : clockTextColour;
  if (timerWatchBackDisc) timerWatchBackDisc->colour = on ? warning : clockBackColour;
}

void GameManager::SettleMove() {
  if (scoreManager->moveScore > 0) {
    if (combo < 3) {
      mul = 1;
    } else {
      if (comboObject) comboObject->SetActive(true);
      // Hidden first so that showing it again restarts its animation.
      if (cmbAnimatedText && cmbAnimatedText->activeSelf()) cmbAnimatedText->SetActive(false);
      if (cmbAnimatedTextComponent)
        cmbAnimatedTextComponent->text =
            "Combo " + std::to_string(combo - 1) + " X " + std::to_string(scoreManager->moveScore);
      if (cmbAnimatedText) cmbAnimatedText->SetActive(true);
      if (soundManager->comboMagic) soundManager->comboMagic->Play();
      mul = combo - 1;
    }
    ShowFloatingScore();
    combo = 0;
  }

  if (gameState != GameState::running) return;
  if (levelManager->PolyxObjCount() == 0) {
    gameState = GameState::winning;
    GameWin();
  } else if (!levelManager->Solvable()) {
    gameState = GameState::lost;
    if (cmbAnimatedText) cmbAnimatedText->SetActive(false);
    if (soundManager->comboMagic) soundManager->comboMagic->Stop();
    GameOver("Unsolvable");
  } else if (levelManager->moves < 1) {
    gameState = GameState::lost;
    if (cmbAnimatedText) cmbAnimatedText->SetActive(false);
    if (soundManager->comboMagic) soundManager->comboMagic->Stop();
    GameOver("No more moves!");
  }
}

void GameManager::ShowFloatingScore() {
  GameObject* texts[4] = {text3D1, text3D2, text3D3, text3D4};
  TextMesh* meshes[4] = {text3Dtextmesh1, text3Dtextmesh2, text3Dtextmesh3, text3Dtextmesh4};
  DisableOnAnim3DText* scores[4] = {score3Dtext1, score3Dtext2, score3Dtext3, score3Dtext4};
  for (int i = 0; i < 4; ++i) {
    if (!texts[i] || texts[i]->activeSelf() || !scores[i]) continue;
    const int points = scoreManager->moveScore * mul;
    scores[i]->score = points;
    if (meshes[i]) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "+%d", points);
      meshes[i]->text = buf;
    }
    scoreManager->moveScore = 0;
    scores[i]->radimoLi = true;
    texts[i]->SetActive(true);
    return;
  }
  // All four are rising: the points wait in moveScore for a later settled frame.
}

}  // namespace polyx
