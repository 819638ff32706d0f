// The one-line notice through which the game tells the player what happened.
#include "game/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"
#include "ui/ui_common.h"

namespace polyx {

void GameManager::doNotify(const std::string& s) {
  if (!notifyTextGO) return;
  // Hidden and shown again, the notice's animation restarts with the new text.
  if (notifyTextGO->activeSelf()) notifyTextGO->SetActive(false);
  if (auto* t = notifyTextGO->GetComponent<Text>()) t->text = s;
  notifyTextGO->SetActive(true);
}

void GameManager::doNotify(const std::string& s, const glm::vec4& col) {
  if (notifyTextGO)
    if (auto* t = notifyTextGO->GetComponent<Text>()) t->colour = col;
  doNotify(s);
}

}  // namespace polyx
