// The rules of play: a knock on the frame only sounds; two grown, rested shapes of one kind breed
// a new one between them; shapes of different kinds clear each other.
#include "shapes/player.h"

#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/collider.h"
#include "progress/score_manager.h"

#include <glm/glm.hpp>

namespace polyx {

void Player::OnCollisionEnter(const Collision& c) {
  GameManager* gm = GameManager::instance;
  if (gm->gameState != GameState::running) return;
  GameObject* other = c.collider ? c.collider : c.gameObject;
  if (!other) return;
  const std::string& tag = other->tag();
  if (tag == "frame") {
    gm->soundManager->PlayFrameColl();
    return;
  }
  if (tag.size() < 3 || tag.compare(0, 3, "gem") != 0) return;

  gm->soundManager->PlayCollide();
  if (tag == gameObject()->tag()) {
    if (gm->levelManager->PolyxObjCount() >= gm->maxPolyxObj) return;
    if (dontCreate == gameObject()->name()) return;  // the partner has handled this contact
    dontCreate = other->name();
    Player* partner = other->GetComponent<Player>();
    if (partner && isMature && partner->isMature && canMakeChildren < 0.f && partner->canMakeChildren < 0.f) {
      gm->scoreManager->moveScore += 5;
      gm->levelManager->CreateObject(childObject, glm::mix(gameObject()->position(), other->position(), 0.5f));
      gm->soundManager->PlaySpawn();
      gm->combo += 1;
      canMakeChildren = childhoodSec;
      partner->canMakeChildren = childhoodSec;
    }
    return;
  }
  if (objectRemoved) return;
  gm->scoreManager->moveScore += 5;
  RemoveObject(true);
  gm->soundManager->PlayDisappear();
  gm->combo += 1;
}

}  // namespace polyx
