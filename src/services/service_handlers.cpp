// The names by which the award panel's buttons and the two share buttons reach the controller.
#include "game/game_manager.h"
#include "platform/core/handler_table.h"

namespace polyx {

bool GameManager::InvokeServiceHandler(std::string_view name, const Value& arg) {
  static const HandlerTable<GameManager> table{
      {"OnAwardPanelAwardClick", Handler(&GameManager::OnAwardPanelAwardClick)},
      {"OnAwardPanelCancelClick", Handler(&GameManager::OnAwardPanelCancelClick)},
      {"FBClickLSP", Handler(&GameManager::FBClickLSP)},
      {"FBClickWinnerPanel", Handler(&GameManager::FBClickWinnerPanel)},
  };
  return table.Call(*this, name, arg);
}

}  // namespace polyx
