// The main menu: the three stored switches, the board material, and the start, about and exit
// buttons.
#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/render_components.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"
#include "ui/ui_common.h"

namespace polyx {

using ui::Play;
using ui::Show;

namespace {
/// The switch's image: the object's first image, or the button's own icon when it has none.
void SetSwitchImage(GameObject* o, const std::string& sprite) {
  if (!o) return;
  if (auto* im = o->GetComponent<UiImage>()) im->sprite = sprite;
  else if (auto* b = o->GetComponent<Button>()) b->sprite = sprite;
}
}  // namespace

// Brings the switches, the sound manager and canRotate in line with the stored values. The click
// handlers only change the store and then call this, so the store stays the one source. A value
// never stored counts as 1, on.
void GameManager::SetAllFromStoredPrefs() {
  Prefs& prefs = world().prefs();
  const int r = prefs.GetInt(rotatePrefName, 1);
  canRotate = r == 1;
  SetSwitchImage(rotateButton, r == 1 ? rotateUnlockSprite : rotateLockSprite);

  if (prefs.GetInt(soundPrefName, 1) == 1) {
    SetSwitchImage(soundFXButton, sfxOnSprite);
    soundManager->unMuteSFX();
  } else {
    SetSwitchImage(soundFXButton, sfxOffSprite);
    soundManager->muteSFX();
  }

  if (prefs.GetInt(musicPrefName, 1) == 1) {
    SetSwitchImage(musicButton, musicOnSprite);
    soundManager->unMuteMusic();
    musicMute = false;
    // Both tracks fade in again from silence.
    inGameMusicVol = 0.f;
    inMenuMusicVol = 0.f;
  } else {
    SetSwitchImage(musicButton, musicOffSprite);
    soundManager->muteMusic();
    musicMute = true;
    inGameMusicVol = 1.f;
    inMenuMusicVol = 1.f;
  }
}

namespace {
// A missing key reads as 1, so the first click stores 0. Any stored value other than 1 flips to 1.
void Flip(Prefs& prefs, const std::string& key) { prefs.SetInt(key, prefs.GetInt(key, 1) == 1 ? 0 : 1); }
}  // namespace

void GameManager::SoundFXButtonClick() {
  // Played before the flip, so the click sounds under the setting that was in force when the
  // button was pressed.
  Play(soundManager->buttonSFX);
  Flip(world().prefs(), soundPrefName);
  SetAllFromStoredPrefs();
}

void GameManager::MusicButtonClick() {
  Play(soundManager->buttonSFX);
  Flip(world().prefs(), musicPrefName);
  SetAllFromStoredPrefs();
}

void GameManager::RotateButtonClick() {
  Play(soundManager->buttonSFX);
  Flip(world().prefs(), rotatePrefName);
  SetAllFromStoredPrefs();
}

void GameManager::SetPlaneMaterial(const std::string& mat, bool initTime) {
  const std::string now = planeGame ? planeGame->material : std::string();
  // Only the first ten characters are compared, so a longer ending on the current name does not
  // matter; new materials must differ within them, as "CheckerBro" and "CheckerCla" do. A match
  // also skips the sound and the storing.
  if (now.substr(0, 10) == mat.substr(0, 10)) return;
  // Applying the material at start-up makes no sound.
  if (!initTime) Play(soundManager->comboMagic);
  if (planeGame) planeGame->material = mat;
  if (planeMainMenu) planeMainMenu->material = mat;
  int index = 0;
  // These names must match matBrown and matClassic. Any other name is stored as 0, and
  // SetNextPlaneMaterial, which counts on from the stored index, would then choose brown again.
  if (mat == "CheckerBrown") index = 1;
  else if (mat == "CheckerClassic") index = 2;
  world().prefs().SetInt(materialUsed, index);
}

void GameManager::SetNextPlaneMaterial() {
  int n = world().prefs().GetInt(materialUsed, 0) + 1;
  // The index goes 0, 1, 2 and back to 0. A stored value outside that range, such as 7, selects
  // nothing and leaves the board as it is.
  if (n == 3) n = 0;
  const std::string* selected = n == 0 ? &matBlue : n == 1 ? &matBrown : n == 2 ? &matClassic : nullptr;
  if (!selected) return;
  SetPlaneMaterial(*selected, false);
}

void GameManager::startClick() {
  Play(soundManager->buttonSFX);
  // Set before the panel is built, because the panel writes currentLevel and that level's scores
  // and limits into its fields.
  levelManager->currentLevel = scoreManager->lastClearedLevel;
  SetLevelSelectionPanelComponents();
}

void GameManager::aboutClick() {
  Play(soundManager->buttonSFX);
  // aboutBackClick shows this same list again; an object added to one must be added to the other.
  for (GameObject* o : {mainMenuPanel, mainMenuObjects, imagePolyx}) Show(o, false);
  Show(aboutPanel, true);
}

void GameManager::aboutBackClick() {
  Play(soundManager->buttonSFX);
  Show(aboutPanel, false);
  for (GameObject* o : {mainMenuPanel, mainMenuObjects, imagePolyx}) Show(o, true);
}

void GameManager::exitClick() {
  Play(soundManager->buttonSFX);
  world().RequestQuit();
}

}  // namespace polyx
