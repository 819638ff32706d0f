// The tutorial panel, opened from the main menu or at start-up, and its "show at start" switch.
#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "platform/core/world.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "ui/ui_common.h"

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

}  // namespace polyx
