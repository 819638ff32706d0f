// The controller's start handling: the poses the frame and the play field return to, and the
// widgets it drives. The welcome panel, the save files, the stored switches and the start-up
// routine that opens the main menu come with the menus.
#include "game/game_manager.h"

#include "audio/sound_manager.h"
#include "effects/disable_on_anim3d_text.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/render_components.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"

namespace polyx {

void GameManager::Start() {
  ach_save_dirty = false;
  data_save_dirty = false;
  scoreManager->ComputeLastClearedLevel();
  gameScore = scoreManager->GameScore();
  if (newHiScoreGO) newHiScoreGO->SetActive(false);
  gameState = GameState::menu;
  if (frameGO) {
    frameInitPosition = frameGO->position();
    frameInitRotation = frameGO->rotation();
  }
  if (secHandGO) secHandRT = secHandGO->GetComponent<RectTransform>();
  if (minHandGO) minHandRT = minHandGO->GetComponent<RectTransform>();
  if (game) originalRotation = game->rotation();
  if (soundManager->introMusic) {
    soundManager->introMusic->SetVolume(0.f);
    inMenuMusicVol = 0.f;
    soundManager->introMusic->Play();
  }
  if (infoAnimatedText) infoAnimatedTextComponent = infoAnimatedText->GetComponent<Text>();
  if (cmbAnimatedText) cmbAnimatedTextComponent = cmbAnimatedText->GetComponent<Text>();
  GameObject* texts[4] = {text3D1, text3D2, text3D3, text3D4};
  TextMesh** meshes[4] = {&text3Dtextmesh1, &text3Dtextmesh2, &text3Dtextmesh3, &text3Dtextmesh4};
  DisableOnAnim3DText** scores[4] = {&score3Dtext1, &score3Dtext2, &score3Dtext3, &score3Dtext4};
  for (int i = 0; i < 4; ++i) {
    if (!texts[i]) continue;
    *meshes[i] = texts[i]->GetComponent<TextMesh>();
    *scores[i] = texts[i]->GetComponent<DisableOnAnim3DText>();
  }
  // TEMPORARY until the main menu and the level selection exist: play starts at once.
  if (temporaryAutoStartLevel >= 1 && temporaryAutoStartLevel <= 320) TemporaryStartLevel(temporaryAutoStartLevel);
}

}  // namespace polyx
