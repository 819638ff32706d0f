// The controller's start handling and the start-up routine: the welcome panel, the stored board
// material, both save files loaded before the first menu frame, the poses the frame and the play
// field return to, the stored sound switches, the menu music from silence, and 2.5 s later the
// main menu or the tutorial.
#include "game/game_manager.h"

#include "audio/sound_manager.h"
#include "effects/disable_on_anim3d_text.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/render_components.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"

namespace polyx {

namespace {
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

/// Hides EXIT and takes its row out of the main menu panel: the panel loses the row's height and
/// the buttons left move down by half of it, so they stay centred in the panel.
void HideExitButton(World& world) {
  GameObject* exit = world.FindAny("buttonExit");
  if (!exit) return;
  Show(exit, false);
  GameObject* panel = exit->parent();
  auto* panelRect = panel ? panel->GetComponent<RectTransform>() : nullptr;
  auto* exitRect = exit->GetComponent<RectTransform>();
  if (!panelRect || !exitRect) return;
  constexpr float kRowGap = 25.f;  // the space between two of the panel's buttons
  const float row = exitRect->sizeDelta.y + kRowGap;
  panelRect->sizeDelta.y -= row;
  for (GameObject* child : panel->children())
    if (child != exit)
      if (auto* rt = child->GetComponent<RectTransform>()) rt->anchoredPosition.y -= row / 2.f;
}
}  // namespace

void GameManager::Start() {
  Show(welcomePanel, true);
  welcomeSkippable = world().prefs().GetInt(kStartedPref, 0) == 1;
  world().prefs().SetInt(kStartedPref, 1);
  StartRoutine(StartInicijalizacija(2.5f));
  // EXIT ends the app; where the app cannot end itself (a browser page) the button is not shown,
  // and the menu panel closes up around the buttons that are left.
  if (!host::GetCapabilities().canQuit) HideExitButton(world());

  // A stored material outside 0 to 2 leaves the planes as the scene has them.
  const int material = world().prefs().GetInt(materialUsed, 0);
  if (material == 0) SetPlaneMaterial(matBlue, true);
  else if (material == 1) SetPlaneMaterial(matBrown, true);
  else if (material == 2) SetPlaneMaterial(matClassic, true);

  ach_save_dirty = false;
  data_save_dirty = false;
  scoreManager->LoadScore();
  scoreManager->LoadAch();
  gameScore = scoreManager->GameScore();
  Show(newHiScoreGO, false);
  gameState = GameState::menu;

  if (inputField) {
    inputField->handler = "OnEidtLSPLevelText";
    inputField->target = gameObject()->name();
  }
  if (frameGO) {
    frameInitPosition = frameGO->position();
    frameInitRotation = frameGO->rotation();
  }
  if (timerText) clockTextColour = timerText->colour;
  timerWatchBackDisc = timerWatchBackGO ? timerWatchBackGO->GetComponent<UiImage>() : nullptr;
  if (timerWatchBackDisc) clockBackColour = timerWatchBackDisc->colour;
  if (secHandGO) secHandRT = secHandGO->GetComponent<RectTransform>();
  if (minHandGO) minHandRT = minHandGO->GetComponent<RectTransform>();
  if (game) originalRotation = game->rotation();
  // A stored "off" holds from the very first frame: the switches are applied before the menu
  // music starts, and again with the menu. Otherwise the intro would swell to full volume under
  // the welcome panel of a player who turned the sound off.
  SetAllFromStoredPrefs();
  if (AudioSource* intro = soundManager->introMusic) {
    intro->SetVolume(0.f);
    inMenuMusicVol = 0.f;
    intro->Play();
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
}

Routine GameManager::StartInicijalizacija(float delay) {
  // The welcome panel stays `delay` seconds of game time, or until a tap skips it (not on the
  // very first start, when the player has not seen it yet).
  const double until = world().time().time + delay;
  while (world().time().time + 1e-6 < until && !welcomeSkipped) co_await NextFrame();
  Show(welcomePanel, false);
  SetMainMenuComponents();
  SetAllFromStoredPrefs();
  Show(musicPanel, true);
  if (world().prefs().GetInt(showTutor, 1) == 1) {
    // The tutorial opens in place of the main menu.
    if (tutorToggle) tutorToggle->SetIsOn(true);
    Show(mainMenuPanel, false);
    Show(mainMenuObjects, false);
    Show(tutorPanel, true);
    Show(imagePolyx, false);
  } else {
    if (tutorToggle) tutorToggle->SetIsOn(false);
    Show(tutorPanel, false);
    Show(mainMenuObjects, true);
    Show(imagePolyx, true);
  }
  // Progress or settings that could not be read were set aside at load; the player starts clean
  // and is told, once, in one notice.
  const bool progressAside = !scoreManager->loadProblem.empty();
  const bool settingsAside = !world().prefs().loadProblem().empty();
  if (progressAside && settingsAside) doNotify("Damaged progress and settings files set aside");
  else if (progressAside) doNotify("Damaged progress file set aside");
  else if (settingsAside) doNotify("Damaged settings file set aside");
  startUpDone = true;
}

}  // namespace polyx
