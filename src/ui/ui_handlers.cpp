// The names by which the menu buttons, toggles and the level field reach the controller, and
// the menu fields that the scene wires.
#include "game/game_manager.h"
#include "platform/core/field_visitor.h"
#include "platform/core/handler_table.h"
#include "platform/scene/render_components.h"
#include "platform/ui/widgets.h"

namespace polyx {

// Hands the visitor each menu member under a string key. The keys are plain strings, so renaming a
// member in code leaves its key as it was, and changing a key changes the name the visitor sees.
void GameManager::ReflectMenus(FieldVisitor& v) {
  v.Ref("tutorToggle", tutorToggle);
  v.Ref("inputField", inputField);
  v.Ref("LSPScoreText", LSPScoreText);
  v.Ref("LSPMovesText", LSPMovesText);
  v.Ref("LSPTimeText", LSPTimeText);
  v.Ref("FBLSPButton", FBLSPButton);
  v.Ref("buttonLSPPrev", buttonLSPPrev);
  v.Ref("buttonLSPPrevRapid", buttonLSPPrevRapid);
  v.Ref("buttonLSPNext", buttonLSPNext);
  v.Ref("buttonLSPNextRapid", buttonLSPNextRapid);
  v.Ref("LSPLockGO", LSPLockGO);
  v.Ref("launchHintHandGO", launchHintHandGO);
  // Sprites and materials go through Field, while the widgets and scene objects around them go
  // through Ref.
  v.Field("musicOnSprite", musicOnSprite);
  v.Field("musicOffSprite", musicOffSprite);
  v.Field("sfxOnSprite", sfxOnSprite);
  v.Field("sfxOffSprite", sfxOffSprite);
  v.Field("rotateLockSprite", rotateLockSprite);
  v.Field("rotateUnlockSprite", rotateUnlockSprite);
  v.Ref("planeGame", planeGame);
  v.Ref("planeMainMenu", planeMainMenu);
  v.Field("matBlue", matBlue);
  v.Field("matBrown", matBrown);
  v.Field("matClassic", matClassic);
}

// Looks the name up among the menu handlers first and passes unknown names on to
// InvokeServiceHandler, so a name known to both is served here.
bool GameManager::InvokeMenuHandler(std::string_view name, const Value& arg) {
  // Built on the first call and shared by every GameManager, so no entry may hold on to one
  // instance: the lambdas capture nothing and get the manager as `gm`. A key must equal the
  // incoming name letter for letter, which is why the odd spelling in OnEidtLSPLevelText has to
  // stay the same on both sides.
  static const HandlerTable<GameManager> table{
      {"SetAllFromStoredPrefs", Handler(&GameManager::SetAllFromStoredPrefs)},
      {"SoundFXButtonClick", Handler(&GameManager::SoundFXButtonClick)},
      {"MusicButtonClick", Handler(&GameManager::MusicButtonClick)},
      {"RotateButtonClick", Handler(&GameManager::RotateButtonClick)},
      {"SetNextPlaneMaterial", Handler(&GameManager::SetNextPlaneMaterial)},
      {"startClick", Handler(&GameManager::startClick)},
      {"aboutClick", Handler(&GameManager::aboutClick)},
      {"aboutBackClick", Handler(&GameManager::aboutBackClick)},
      {"exitClick", Handler(&GameManager::exitClick)},
      {"SetLevelSelectionPanelComponents", Handler(&GameManager::SetLevelSelectionPanelComponents)},
      {"UpdateLSPLevelNo", Handler(&GameManager::UpdateLSPLevelNo)},
      {"LSPPrev", Handler(&GameManager::LSPPrev)},
      {"LSPNext", Handler(&GameManager::LSPNext)},
      {"LSPPrevRapid", Handler(&GameManager::LSPPrevRapid)},
      {"LSPNextRapid", Handler(&GameManager::LSPNextRapid)},
      // The end of an edit of the level field: the text passed with the event is not used, the
      // handler reads the field itself.
      {"OnEidtLSPLevelText", [](GameManager& gm, const Value&) { gm.OnEidtLSPLevelText(gm.inputField); return true; }},
      {"LSPstartClick", Handler(&GameManager::LSPstartClick)},
      {"LSPbackClick", Handler(&GameManager::LSPbackClick)},
      {"doPause", Handler(&GameManager::doPause)},
      {"UnPause", Handler(&GameManager::UnPause)},
      {"pauseMenuRestartClick", Handler(&GameManager::pauseMenuRestartClick)},
      {"pauseMenuExitClick", Handler(&GameManager::pauseMenuExitClick)},
      {"WinNextClick", Handler(&GameManager::WinNextClick)},
      {"LostWinRestartClick", Handler(&GameManager::LostWinRestartClick)},
      {"WinOnExitClick", Handler(&GameManager::WinOnExitClick)},
      {"LostOnExitClick", Handler(&GameManager::LostOnExitClick)},
      {"tutorShowClick", Handler(&GameManager::tutorShowClick)},
      {"tutorOKClick", Handler(&GameManager::tutorOKClick)},
      // A toggle passes its new value; the handler reads the toggle itself.
      {"OnTutorToggle", [](GameManager& gm, const Value&) { gm.OnTutorToggle(); return true; }},
      {"doNotify", [](GameManager& gm, const Value& v) {
         std::string s;
         // An argument that cannot be turned into text makes the call return false before doNotify
         // runs, so no notice appears.
         if (!handler_detail::ToString(v, s)) return false;
         gm.doNotify(s);
         return true;
       }},
  };
  // Has is asked separately because false from Call can also mean a refused argument. For example,
  // doNotify with an unusable value returns false from here and is not offered to the service
  // handlers as an unknown name.
  if (table.Has(name)) return table.Call(*this, name, arg);
  return InvokeServiceHandler(name, arg);
}

}  // namespace polyx
