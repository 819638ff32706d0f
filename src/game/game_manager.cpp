/*
 * Sets up the controller: its single instance, its scene references, the handlers that can be
 * called by name, and the switch between the menu and game layouts. Awake claims the static
 * instance, which the floating score texts read without a null test, and OnDestroy releases it.
 * Names not handled here go on to the menu handlers. The two layout methods only show and hide
 * objects, so gameState has to be set by their callers.
 */
#include "game/game_manager.h"

#include "audio/sound_manager.h"
#include "effects/disable_on_anim3d_text.h"
#include "game/hint_search.h"
#include "levels/level_manager.h"
#include "platform/core/field_visitor.h"
#include "platform/core/handler_table.h"
#include "platform/core/world.h"
#include "platform/scene/collider.h"
#include "platform/scene/render_components.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"

namespace polyx {

GameManager* GameManager::instance = nullptr;
// Static, and not reset in OnDestroy, so a raised flag outlives the controller that raised it.
bool GameManager::data_save_dirty = false;
bool GameManager::ach_save_dirty = false;

// There is no default label, so a compiler can warn when a new state has no name; "?" answers a
// value that matches no case.
const char* GameStateName(GameState s) {
  switch (s) {
    case GameState::paused: return "paused";
    case GameState::running: return "running";
    case GameState::lost: return "lost";
    case GameState::winning: return "winning";
    case GameState::menu: return "menu";
  }
  return "?";
}

GameManager::GameManager()
    : soundPrefName("soundON"), musicPrefName("musicON"), showTutor("showtutor"), materialUsed("material"),
      rotatePrefName("rotateON") {}

GameManager::~GameManager() = default;

// The strings are the names by which a visitor finds the members, so changing one breaks its link
// to data that uses the old name, even if the member stays the same.
void GameManager::Reflect(FieldVisitor& v) {
  v.Ref("scoreManager", scoreManager);
  v.Ref("levelManager", levelManager);
  v.Ref("soundManager", soundManager);
  // Reaching this count already loses the level, since the frame loop compares with >=.
  v.Field("maxPolyxObj", maxPolyxObj);
  // Update counts this down and clears moveDetected only in a frame that begins with it at 0 or
  // less; until then no move is settled.
  v.Field("moveDelay", moveDelay);
  v.Field("_sensitivity", _sensitivity);
  v.Field("canRotate", canRotate);
  v.Ref("framec1", framec1);
  v.Ref("framec2", framec2);
  v.Ref("framec3", framec3);
  v.Ref("framec4", framec4);
  v.Ref("frameGO", frameGO);
  v.Ref("text3D1", text3D1);
  v.Ref("text3D2", text3D2);
  v.Ref("text3D3", text3D3);
  v.Ref("text3D4", text3D4);
  v.Ref("HardToSolveText", HardToSolveText);
  v.Ref("levelScoreText", levelScoreText);
  v.Ref("winPanelScoreNumbers", winPanelScoreNumbers);
  v.Ref("winPanelScoreText", winPanelScoreText);
  v.Ref("finalLevelGO", finalLevelGO);
  v.Ref("newHiScoreGO", newHiScoreGO);
  // The order matters: entry i is available while i is below the moves left, so 3 moves keep
  // entries 0 to 2 up.
  v.RefArray("horse", horse);
  v.Ref("levelText", levelText);
  v.Ref("timerText", timerText);
  v.Ref("timerWatchBackGO", timerWatchBackGO);
  v.Ref("mainMenuPanel", mainMenuPanel);
  v.Ref("game", game);
  v.Ref("mainMenuObjects", mainMenuObjects);
  v.Ref("mainmenuBG", mainmenuBG);
  v.Ref("gameBG", gameBG);
  v.Ref("imagePolyx", imagePolyx);
  v.Ref("shadowMusic", shadowMusic);
  v.Ref("shadowSFX", shadowSFX);
  v.Ref("levelSelectionPanel", levelSelectionPanel);
  v.Ref("tutorPanel", tutorPanel);
  v.Ref("gamePanel", gamePanel);
  v.Ref("pauseButton", pauseButton);
  v.Ref("musicPanel", musicPanel);
  v.Ref("soundFXButton", soundFXButton);
  v.Ref("musicButton", musicButton);
  v.Ref("rotateButton", rotateButton);
  v.Ref("cancelButton", cancelButton);
  v.Ref("pauseMenuPanel", pauseMenuPanel);
  v.Ref("aboutPanel", aboutPanel);
  v.Ref("lostPanel", lostPanel);
  v.Ref("awardPanel", awardPanel);
  v.Ref("winPanel", winPanel);
  v.Ref("buttonNextLevel", buttonNextLevel);
  v.Ref("textLostReason", textLostReason);
  v.Ref("infoAnimatedText", infoAnimatedText);
  v.Ref("cmbAnimatedText", cmbAnimatedText);
  v.Ref("comboObject", comboObject);
  v.Ref("secHandGO", secHandGO);
  v.Ref("minHandGO", minHandGO);
  v.Ref("notifyTextGO", notifyTextGO);
  v.Ref("FBWinButtonGO", FBWinButtonGO);
  v.RefArray("GemCntWinPanel", GemCntWinPanel);
  v.RefArray("GemCntLostPanel", GemCntLostPanel);
  v.RefArray("GemCntPausePanel", GemCntPausePanel);
  v.RefArray("GemCntLSP", GemCntLSP);
  v.Ref("welcomePanel", welcomePanel);
  v.Ref("hintButton", hintButton);
  v.Ref("hintLineGO", hintLineGO);
  v.Field("hintFramesPerFrame", hintFramesPerFrame);
  v.Field("hintGiveUpFrames", hintGiveUpFrames);
  ReflectMenus(v);
}

bool GameManager::Invoke(std::string_view name, const Value& arg) {
  static const HandlerTable<GameManager> table{
      {"DoCancelAllMoves", Handler(&GameManager::DoCancelAllMoves)},
      {"SetMainMenuComponents", Handler(&GameManager::SetMainMenuComponents)},
      {"SetGameComponents", Handler(&GameManager::SetGameComponents)},
      {"ClearHashtable", Handler(&GameManager::ClearHashtable)},
      {"GameWin", Handler(&GameManager::GameWin)},
      {"GameOver", Handler(&GameManager::GameOver)},
      {"HintClick", Handler(&GameManager::HintClick)},
  };
  // Has is asked first so that an unlisted name can pass on to the menu handlers; a name in both
  // places would run the one listed here.
  if (table.Has(name)) return table.Call(*this, name, arg);
  return InvokeMenuHandler(name, arg);
}

void GameManager::Awake() {
  // The first controller to wake keeps the slot, and waking it again changes nothing.
  if (!instance) {
    instance = this;
  } else if (instance != this) {
    // One controller per scene: a second one removes its whole object.
    world().Destroy(gameObject());
  }
}

void GameManager::OnDestroy() {
  // The test matters when a duplicate is destroyed: without it, the duplicate would clear the
  // pointer to the surviving controller.
  if (instance == this) instance = nullptr;
}

namespace {
// Null is skipped, so the layouts below also work in a scene that lacks some of the panels.
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

// Hiding the four floating texts makes them free for ShowFloatingScore, which picks an inactive
// one, but does not bank their points: only KrajAnimacije does that.
void GameManager::SetMainMenuComponents() {
  for (GameObject* o : {infoAnimatedText, cmbAnimatedText, levelSelectionPanel, game}) Show(o, false);
  for (GameObject* o : {mainMenuPanel, mainMenuObjects, mainmenuBG, imagePolyx, shadowMusic, shadowSFX}) Show(o, true);
  for (GameObject* o : {gamePanel, pauseMenuPanel, pauseButton, aboutPanel, winPanel, lostPanel, awardPanel, gameBG,
                        newHiScoreGO, text3D1, text3D2, text3D3, text3D4, cancelButton, HardToSolveText})
    Show(o, false);
}

// Reverses the menu layout for the shared panels, so an object added to one method usually needs
// its counterpart in the other, or it stays visible after the switch.
void GameManager::SetGameComponents() {
  for (GameObject* o : {infoAnimatedText, cmbAnimatedText, levelSelectionPanel}) Show(o, false);
  Show(game, true);
  for (GameObject* o : {mainMenuPanel, mainMenuObjects, mainmenuBG, imagePolyx, shadowMusic, shadowSFX}) Show(o, false);
  Show(gamePanel, true);
  Show(pauseMenuPanel, false);
  Show(pauseButton, true);
  for (GameObject* o : {winPanel, lostPanel, awardPanel}) Show(o, false);
  Show(gameBG, true);
  for (GameObject* o : {newHiScoreGO, text3D1, text3D2, text3D3, text3D4, cancelButton}) Show(o, false);
  // The text is disabled after a loss; enabling it again also brings back the cash sound, which
  // KrajAnimacije plays only while the text is enabled.
  if (levelScoreText) levelScoreText->SetEnabled(true);
}

// Forgets the tracked touches and hides the cancel button with them, as there is no move left to
// cancel; no shape is moved here.
void GameManager::ClearHashtable() {
  touchesIdHashtable.clear();
  Show(cancelButton, false);
}

void GameManager::OnApplicationQuit() { world().prefs().Flush(); }

}  // namespace polyx
