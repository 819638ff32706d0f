// Fingers on the play field: a finger on a shape holds it and aims it, a finger on the board
// turns the play field, the cancel button releases every held shape, and at a level start the
// play field swings back to its rest orientation.
#include "game/game_manager.h"

#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/render_components.h"
#include "shapes/player.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace polyx {

namespace {
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
// Matches the tags of all six shape kinds by their shared "gem" prefix, so a "board" hit fails
// here.
bool HasGemTag(const std::string& tag) { return tag.size() >= 3 && tag.compare(0, 3, "gem") == 0; }
}  // namespace

// Only raises the flag, as the win and loss sequences do; RouteTouches releases the shapes while
// it walks the fingers.
void GameManager::DoCancelAllMoves() { doCancelAllMoves = true; }

// Half a fingertip in pixels. Without a reported dpi the screen's shorter side counts as 65 mm, so
// a 1080 by 2400 screen gives about 422 dpi and a reach of about 58 pixels.
float GameManager::FingerReachPixels() const {
  constexpr float kFingerMm = 7.f, kPhoneWidthMm = 65.f, kMmPerInch = 25.4f;
  const Input& input = world().input();
  float dpi = input.dpi();
  if (dpi <= 0.f) {
    const glm::ivec2 s = input.screenSize();
    dpi = static_cast<float>(std::min(s.x, s.y)) / (kPhoneWidthMm / kMmPerInch);
  }
  return 0.5f * kFingerMm / kMmPerInch * dpi;
}

// Measures from the finger to each shape's outline on screen, taken as a circle; the gap is
// negative inside it. With a reach of 58, a finger 90 pixels from the centre of a shape of radius
// 40 has a gap of 50 and takes it, unless another shape is nearer. Null when none qualifies.
GameObject* GameManager::ShapeWithinReach(glm::vec2 p) const {
  Camera* cam = world().mainCamera();
  if (!cam || !levelManager) return nullptr;
  const glm::ivec2 screen = world().input().screenSize();
  glm::vec3 eye;
  glm::quat turn;
  cam->EyeFor(screen, eye, turn);
  const glm::vec3 right = turn * glm::vec3(1.f, 0.f, 0.f);
  const float reach = FingerReachPixels();
  GameObject* best = nullptr;
  float bestGap = reach;
  for (GameObject* o : levelManager->gameObject()->children()) {
    if (!o->activeInHierarchy() || !HasGemTag(o->tag())) continue;
    const Player* player = o->GetComponent<Player>();
    if (!player || player->objectRemoved) continue;
    bool held = false;
    for (const auto& [finger, shape] : touchesIdHashtable) held = held || shape == o;
    if (held) continue;
    const auto centre = cam->WorldToScreenPoint(o->position(), screen);
    // Stepping along the camera's right, not the shape's own axis, keeps the measured radius
    // independent of how the play field is turned.
    const auto side = cam->WorldToScreenPoint(o->position() + right * (0.5f * o->localScale().x), screen);
    if (!centre || !side) continue;
    const float gap = glm::length(p - *centre) - glm::length(*side - *centre);
    if (gap <= bestGap) {
      bestGap = gap;
      best = o;
    }
  }
  return best;
}

void GameManager::RouteTouches() {
  Input& input = world().input();
  for (cnt = 0; cnt < input.touchCount(); ++cnt) {
    const Touch touch = input.GetTouch(cnt);
    const int f = touch.fingerId;
    const glm::vec2 p = touch.position;
    // Looks the finger up afresh on each call, because an earlier step of the same pass may have
    // erased its entry.
    auto held = [&]() -> GameObject* {
      auto it = touchesIdHashtable.find(f);
      return it == touchesIdHashtable.end() ? nullptr : it->second;
    };
    auto forget = [&] {
      touchesIdHashtable.erase(f);
      if (touchesIdHashtable.empty()) Show(cancelButton, false);
    };
    auto drag = [&] {
      if (GameObject* shape = held()) {
        tempGO = shape;
        // A shape that went inactive under the finger is dropped without a MouseUp.
        if (shape->activeInHierarchy()) shape->SendMessage("MouseDrag", p);
        else forget();
      }
    };

    switch (touch.phase) {
      case TouchPhase::Began: {
        Camera* cam = world().mainCamera();
        if (!cam) break;
        cam->ScreenPointToRay(p, input.screenSize(), ray.origin, ray.direction);
        hit = world().physics().Raycast(ray.origin, ray.direction);
        GameObject* o = hit ? hit->gameObject : nullptr;
        // A finger that lands just beside a shape holds the nearest one within its reach, before
        // a board turn is considered: shapes are smaller than a fingertip on a phone.
        if (gameState == GameState::running && levelManager->moves > 0 && (!o || !HasGemTag(o->tag())))
          if (GameObject* near = ShapeWithinReach(p)) o = near;
        if (!o) break;
        const std::string& tag = o->tag();
        if (tag == "board" && !_isRotating && gameState == GameState::running) {
          fingerIDRotating = f;
          // One finger turns the board at a time; with canRotate false the turn never begins.
          _isRotating = canRotate;
          _mouseReference = p;
        }
        bool heldByOther = false;
        for (const auto& [finger, shape] : touchesIdHashtable) heldByOther = heldByOther || shape == o;
        if (gameState == GameState::running && HasGemTag(tag) && !heldByOther && levelManager->moves > 0) {
          // Drops a cancel request left from before this touch; otherwise the check at the end of
          // this pass would release the new shape at once.
          doCancelAllMoves = false;
          Show(cancelButton, true);
          touchesIdHashtable[f] = o;
          tempGO = o;
          o->SendMessage("MouseDown");
        }
        break;
      }
      case TouchPhase::Moved: {
        if (gameState == GameState::running && _isRotating && f == fingerIDRotating && game) {
          _mouseOffset = p - _mouseReference;
          const glm::ivec2 screen = input.screenSize();
          // The signs make movement around the screen centre add up on both axes. On a 1000 by
          // 2000 screen, a finger at (800, 1500) moving (10, -4) gives -10 - 4 = -14, while moving
          // (10, 4) gives only -6.
          dirx = p.y > static_cast<float>(screen.y / 2) ? -1 : 1;
          diry = p.x < static_cast<float>(screen.x / 2) ? -1 : 1;
          _rotation.y = -_sensitivity * (static_cast<float>(dirx) * _mouseOffset.x + static_cast<float>(diry) * _mouseOffset.y);
          game->Rotate(_rotation);
          // Moving the reference along makes the next event turn by the new movement alone.
          _mouseReference = p;
        }
        drag();
        break;
      }
      case TouchPhase::Stationary:
        drag();
        break;
      case TouchPhase::Ended: {
        if (_isRotating && f == fingerIDRotating) _isRotating = false;
        if (GameObject* shape = held()) {
          tempGO = shape;
          if (shape->activeInHierarchy()) shape->SendMessage("MouseUp");
          forget();
        }
        break;
      }
      case TouchPhase::Canceled:
        break;
    }

    // A held shape's aim follows the turning play field even while its finger rests.
    if (_isRotating)
      if (GameObject* shape = held(); shape && shape->activeInHierarchy()) shape->SendMessage("MouseDrag", p);

    // Each pass releases just its own finger's shape, so the flag stays up until no hold is left.
    if (doCancelAllMoves) {
      if (GameObject* shape = held()) {
        shape->SendMessage("CancelMouse");
        touchesIdHashtable.erase(f);
      }
      if (touchesIdHashtable.empty()) {
        Show(cancelButton, false);
        doCancelAllMoves = false;
      }
    }
  }
}

void GameManager::ReturnToRest() {
  if (!game) {
    // TemporaryStartRoutine waits for this flag to fall, so it must clear even without a play
    // field.
    doInitRotate = false;
    return;
  }
  const float t = world().time().deltaTime * 8.f;
  // At 60 frames a second t is about 0.13, so each frame removes that share of the remaining
  // angle; frames of 0.125 s or longer land directly on the target.
  game->SetRotation(t >= 1.f ? originalRotation : glm::slerp(game->rotation(), originalRotation, t));
  doInitRotateIterations -= 1;
  // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
  // stops rounding from making acos return NaN.
  const float cosHalf = std::abs(glm::dot(glm::normalize(game->rotation()), glm::normalize(originalRotation)));
  const float angle = glm::degrees(2.f * std::acos(std::min(cosHalf, 1.f)));
  // The countdown bounds the swing if the angle never drops below one degree.
  if (angle < 1.f || doInitRotateIterations < 0) {
    game->SetRotation(originalRotation);
    doInitRotate = false;
  }
}

}  // namespace polyx
