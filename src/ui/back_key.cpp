// The back key steps out of whatever panel is on top; on the main menu it does nothing.
#include "game/game_manager.h"
#include "platform/core/world.h"
#include "ui/ui_common.h"

namespace polyx {

bool GameManager::BackKeyStep() {
  using ui::Shown;
  // The first row whose panel is up decides, as the flags stand at this point of the frame.
  enum class Row { none, levelSelection, award, pause, about, win, lost, playing, tutorial };
  Row row = Row::none;
  if (Shown(levelSelectionPanel)) row = Row::levelSelection;
  else if (Shown(awardPanel)) row = Row::award;
  else if (Shown(pauseMenuPanel)) row = Row::pause;
  else if (Shown(aboutPanel)) row = Row::about;
  else if (Shown(winPanel)) row = Row::win;
  else if (Shown(lostPanel)) row = Row::lost;
  else if (Shown(pauseButton)) row = Row::playing;
  else if (!Shown(mainMenuPanel) && Shown(tutorPanel)) row = Row::tutorial;

  if (world().input().backKeyDown()) {
    switch (row) {
      case Row::levelSelection: LSPbackClick(); break;
      // The award panel's buttons belong to the rewarded retry; its cancel is called by name.
      case Row::award: Invoke("OnAwardPanelCancelClick", Value()); break;
      case Row::pause: UnPause(); break;
      case Row::about: aboutBackClick(); break;
      case Row::win: WinOnExitClick(); break;
      case Row::lost: LostOnExitClick(); break;
      case Row::playing: doPause(); break;
      case Row::tutorial: tutorOKClick(); break;
      case Row::none: break;
    }
  }
  return row == Row::win;
}

}  // namespace polyx
