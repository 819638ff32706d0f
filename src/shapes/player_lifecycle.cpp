// A shape's life: naming, growing up, the readiness marker, the idle hop, the fall check and
// removal with its effect and collection count.
#include "shapes/player.h"

#include "game/game_manager.h"
#include "levels/kind.h"
#include "levels/level_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/field_visitor.h"
#include "platform/core/handler_table.h"
#include "platform/core/world.h"
#include "platform/scene/render_components.h"
#include "platform/scene/rigidbody.h"
#include "progress/score_manager.h"

namespace polyx {

// Shared by all shapes. In a contact of two equal shapes the first one handled writes its
// partner's name here, and the partner, finding its own name, skips the contact, so one touch
// breeds one child. This relies on the distinct names given in Start.
std::string Player::dontCreate;

void Player::Reflect(FieldVisitor& v) {
  v.Field("childhoodSec", childhoodSec);
  v.Field("adultRest", adultRest);
  v.Field("objectName", objectName);
  v.Field("destroyParticle", destroyParticle);
  v.Field("magBase", magBase);
  v.Field("magMultiplier", magMultiplier);
  v.Field("dragPlaneNormal", dragPlaneNormal);
  // The enum goes through a local int and is written back after the visit, so a value set by the
  // visitor takes effect. Anything but 0 becomes away.
  int snap = static_cast<int>(snapDirection);  // toward 0, away 1
  v.Field("snapDirection", snap);
  snapDirection = snap == 0 ? SnapDir::toward : SnapDir::away;
  v.Field("overrideVelocity", overrideVelocity);
  v.Field("noForceColor", noForceColor);
  v.Field("maxForceColor", maxForceColor);
  v.Field("childObject", childObject);
  v.Ref("debugSphere", debugSphere);
}

// Methods are reached here by their text names, so renaming one means changing its table entry and
// whatever calls it by that name.
bool Player::Invoke(std::string_view name, const Value& arg) {
  static const HandlerTable<Player> table{
      {"setMature", Handler(&Player::setMature)},     {"MouseDown", Handler(&Player::MouseDown)},
      {"MouseDrag", Handler(&Player::MouseDrag)},     {"MouseUp", Handler(&Player::MouseUp)},
      {"CancelMouse", Handler(&Player::CancelMouse)}, {"AnimIdle", Handler(&Player::AnimIdle)},
      {"CheckFalling", Handler(&Player::CheckFalling)},
  };
  return table.Call(*this, name, arg);
}

void Player::Awake() { rb = gameObject()->GetComponent<Rigidbody>(); }

// Runs again each time a pooled shape is reused, so whatever a former life left behind must be
// reset here and not in Start. The count added to the level manager is taken back in OnDisable.
void Player::OnEnable() {
  if (rb) {
    rb->SetVelocity(glm::vec3(0.f));
    rb->SetAngularVelocity(glm::vec3(0.f));
  }
  GameManager::instance->levelManager->polyxObjPlus(gameObject()->name());
  // A shape that has not grown up floats where it was placed.
  if (rb) rb->SetUseGravity(false);
  objectRemoved = false;
  isMature = false;
  // Counts down in Update; OnCollisionEnter breeds only when it is below zero for both partners.
  // After breeding it is set to childhoodSec instead.
  canMakeChildren = adultRest;
  if (auto* a = gameObject()->GetComponent<Animator>()) a->Play("");
}

// Growing up does two things: the shape may now breed, and it starts to fall under gravity.
void Player::setMature() {
  isMature = true;
  if (rb) rb->SetUseGravity(true);
}

void Player::Start() {
  GameManager* gm = GameManager::instance;
  gm->nextNameNumber += 1;
  // The running number makes the name unique, which dontCreate needs. RemoveObject reads the kind
  // back from this name, so objectName must be one that KindOfName recognises for the collection
  // to count.
  gameObject()->SetName(objectName + std::to_string(gm->nextNameNumber));
  dontCreate.clear();
  lineRenderer = gameObject()->GetComponent<LineRenderer>();
  ShowLine(false);
  dragPlane = DragPlane::Through(dragPlaneNormal, gameObject()->position());
  // Random delays and intervals keep the shapes from all hopping in step.
  const int delay = world().random().Range(10, 20);
  const int interval = world().random().Range(10, 20);
  InvokeRepeating([this] { AnimIdle(); }, static_cast<float>(delay), static_cast<float>(interval));
  InvokeRepeating([this] { CheckFalling(); }, 0.f, 2.f);
}

void Player::OnDisable() {
  // The game manager may already be gone when the shape is disabled, hence the test.
  if (GameManager::instance) GameManager::instance->levelManager->polyxObjMinus(gameObject()->name());
}

void Player::Update() {
  GameManager* gm = GameManager::instance;
  if (canMakeChildren > 0.f) {
    canMakeChildren -= world().time().deltaTime;
    if (debugSphere) debugSphere->SetActive(false);
  } else if (debugSphere) {
    debugSphere->SetActive(isMature);
  }
  if (gm->gameState != GameState::running) {
    ShowLine(false);
    return;
  }
  // Any shape moving faster than 0.8 reports movement, so shapes pushed by others count too, not
  // just the launched one. The flag is only raised here, not cleared.
  if (!gm->moveDetected && rb && glm::length(rb->velocity()) > 0.8f) gm->moveDetected = true;
}

void Player::AnimIdle() {
  // The timer goes on while the shape sits in the pool; a pooled shape does not hop.
  if (!gameObject()->activeInHierarchy() || !rb) return;
  rb->AddForce({0.f, 2.6f, 0.f}, ForceMode::Impulse);
}

// Runs every two seconds, so a fall may be noticed that much later.
void Player::CheckFalling() {
  if (!isActiveAndEnabled()) return;
  if (!(gameObject()->position().y < -2.0f)) return;
  GameManager* gm = GameManager::instance;
  if (gm->gameState == GameState::running) {
    // Set before the removal and GameOver, so that another fallen shape finds the game no longer
    // running and is just removed, without a second GameOver.
    gm->gameState = GameState::lost;
    if (!objectRemoved) RemoveObject(false);
    gm->GameOver("Fallen off the edge");
  } else if (!objectRemoved) {
    RemoveObject(false);
  }
}

void Player::RemoveObject(bool counting) {
  GameManager* gm = GameManager::instance;
  // The shape stays active for another 0.05 seconds. The flag keeps a further contact in that time
  // from scoring or removing it again.
  objectRemoved = true;
  // Only shapes cleared by contact add to the collection; one that fell off passes false. A name
  // without a known kind counts nothing.
  if (counting) {
    ScoreManager* sm = gm->scoreManager;
    switch (KindOfName(gameObject()->name()).value_or(-1)) {
      case kKindCube: sm->AddCube(); break;
      case kKindCone: sm->AddCone(); break;
      case kKindSphere: sm->AddSphere(); break;
      case kKindCylinder: sm->AddCylinder(); break;
      case kKindCapsule: sm->AddCapsule(); break;
      case kKindDiamond: sm->AddDiamond(); break;
      default: break;
    }
  }
  if (!destroyParticle.empty())
    world().Instantiate(destroyParticle, gameObject()->position(), glm::quat(1.f, 0.f, 0.f, 0.f), nullptr);
  StartRoutine(CoRemoveObject(0.05f));
  gm->moveDelay = 0.4f;
}

Routine Player::CoRemoveObject(float delay) {
  co_await WaitForSeconds(delay);
  // Deactivating, not destroying, lets the shape be used again. The cancel after it clears any
  // pull in progress, so no old force is carried into the next life.
  gameObject()->SetActive(false);
  CancelMouse();
}

}  // namespace polyx
