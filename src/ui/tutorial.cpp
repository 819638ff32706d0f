// The tutorial panel, opened from the main menu or at start-up, and its "show at start" switch;
// and on level 1, the hand that shows how to pull a shape back and let it go.
#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/render_components.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "ui/ui_common.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace polyx {

using ui::Play;
using ui::Show;

void GameManager::tutorShowClick() {
  Play(soundManager->buttonSFX);
  for (GameObject* o : {mainMenuPanel, mainMenuObjects}) Show(o, false);
  Show(tutorPanel, true);
  Show(imagePolyx, false);
}

void GameManager::tutorOKClick() {
  Play(soundManager->buttonSFX);
  Show(tutorPanel, false);
  for (GameObject* o : {mainMenuPanel, mainMenuObjects, imagePolyx}) Show(o, true);
}

void GameManager::OnTutorToggle() {
  // Set from code while the panel is hidden (start-up), the change is stored without a sound.
  if (ui::Shown(tutorPanel)) Play(soundManager->buttonSFX);
  world().prefs().SetInt(showTutor, tutorToggle && tutorToggle->isOn ? 1 : 0);
  world().prefs().Flush();
}

void GameManager::UpdateLaunchHint() {
  if (!launchHintHandGO) return;
  std::vector<GameObject*> shapes;
  if (levelManager)
    for (GameObject* o : levelManager->gameObject()->children())
      if (o->activeInHierarchy()) shapes.push_back(o);
  Camera* cam = world().mainCamera();
  const bool show = gameState == GameState::running && levelManager && levelManager->currentLevel == 1 &&
                    levelManager->moves == levelManager->initMoves && touchesIdHashtable.empty() && !shapes.empty() &&
                    cam && gamePanel;
  if (!show) {
    Show(launchHintHandGO, false);
    launchHintTime = 0.f;
    return;
  }
  // The loop, in seconds: come in onto the shape, pull back, hold, let go (lift and fade), rest.
  constexpr float kIn = 0.4f, kPull = 1.4f, kHold = 1.7f, kLift = 2.1f, kLoop = 2.6f;
  const float t = std::fmod(launchHintTime, kLoop);
  launchHintTime += world().time().unscaledDeltaTime;

  const glm::ivec2 screen = world().input().screenSize();
  const auto from = cam->WorldToScreenPoint(shapes[0]->position(), screen);
  // Aimed at the next shape, when there is one; a pull away from it sends the shape towards it.
  const auto at = cam->WorldToScreenPoint(shapes.size() > 1 ? shapes[1]->position() : glm::vec3(0.f), screen);
  auto* rt = launchHintHandGO->GetComponent<RectTransform>();
  Canvas* canvas = CanvasOf(launchHintHandGO);
  if (!from || !at || !rt || !canvas) return;
  const float scale = canvas->ScaleFor(screen);
  glm::vec2 away = *from - *at;
  away = glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec2(0.f, -1.f);
  const glm::vec2 pulled = *from + away * (120.f * scale);
  const float pull = std::clamp((t - kIn) / (kPull - kIn), 0.f, 1.f);
  const glm::vec2 tip = *from + (pulled - *from) * (pull * pull * (3.f - 2.f * pull));
  const float alpha = t < kIn ? t / kIn : t < kHold ? 1.f : std::max(0.f, 1.f - (t - kHold) / (kLift - kHold));
  const glm::vec4 parent = ScreenRectOf(launchHintHandGO->parent(), screen);
  rt->anchorMin = rt->anchorMax = glm::vec2(0.f);
  rt->pivot = glm::vec2(0.5f, 1.f);  // the fingertip
  rt->anchoredPosition = (tip - glm::vec2(parent.x, parent.y)) / scale;
  if (auto* image = launchHintHandGO->GetComponent<UiImage>()) image->alpha = alpha;
  Show(launchHintHandGO, true);
}

}  // namespace polyx
