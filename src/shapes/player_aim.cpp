// Aiming and launching a shape: pulled back like a slingshot along a horizontal plane through it,
// with an aim line that shades from yellow to red with the force.
#include "shapes/player.h"

#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/render_components.h"
#include "platform/scene/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace polyx {

// Positive on the side the normal points to, zero on the plane. It is a true distance only because
// Through stores a unit normal.
float DragPlane::SignedDistance(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }

// Puts origin + dir * t into the plane equation and solves for t. With normal (0,1,0), distance
// -1, origin height 5 and dir (0,-1,0), a is -1 and num is -4, so enter is 4. A ray parallel to
// the plane, or one that meets it at or behind its origin, gives false.
bool DragPlane::Raycast(const glm::vec3& origin, const glm::vec3& dir, float& enter) const {
  const float a = glm::dot(dir, normal);
  const float num = -glm::dot(origin, normal) - distance;
  if (std::abs(a) < 1e-12f) {
    enter = 0.f;
    return false;
  }
  enter = num / a;
  return enter > 0.f;
}

DragPlane DragPlane::Through(const glm::vec3& n, const glm::vec3& point) {
  DragPlane p;
  p.normal = glm::normalize(n);
  p.distance = -glm::dot(p.normal, point);
  return p;
}

// Touches the renderer only when its state differs, since Update calls this each frame outside a
// running game. A shape without a line renderer is accepted.
void Player::ShowLine(bool on) {
  if (lineRenderer && lineRenderer->enabled() != on) lineRenderer->SetEnabled(on);
}

void Player::MouseDown() {
  dragPlane = DragPlane::Through(dragPlaneNormal, gameObject()->position());
  if (lineRenderer) lineRenderer->SetPosition(0, gameObject()->position());
}

void Player::MouseDrag(glm::vec2 pozicija) {
  GameManager* gm = GameManager::instance;
  if (gm->levelManager->moves < 1) return;
  ShowLine(true);
  const glm::vec3 pos = gameObject()->position();
  // The shape may have moved since the press, so the plane is rebuilt through its present
  // position; otherwise the pull would be measured on a plane the shape has left.
  if (dragPlane.SignedDistance(pos) != 0.f) dragPlane = DragPlane::Through(dragPlaneNormal, pos);
  if (Camera* cam = world().mainCamera())
    cam->ScreenPointToRay(pozicija, world().input().screenSize(), touchRayOrigin, touchRayDirection);
  float enter = 0.f;
  // When the ray misses the plane, the force and colour of the last hit stay, and the line below
  // is redrawn from them at the shape's present position.
  if (dragPlane.Raycast(touchRayOrigin, touchRayDirection, enter)) {
    touchPos3D = touchRayOrigin + touchRayDirection * enter;
    dragDistance = std::clamp(glm::distance(pos, touchPos3D), 0.f, magBase);
    // Dead zone: a pull whose force would be under 1 counts as none. With a magMultiplier of 2, a
    // pull of 0.4 gives 0.8 and becomes 0, and releasing it then costs no move.
    if (dragDistance * magMultiplier < 1.0f) dragDistance = 0.f;
    const glm::vec3 d = touchPos3D - pos;
    const float len = glm::length(d);
    // The force points from the shape to the finger, for both snap directions; MouseUp applies the
    // sign. The length test avoids dividing by zero when the finger is exactly on the shape.
    forceVector = len > 0.f ? d / len * (dragDistance * magMultiplier) : glm::vec3(0.f);
    const AimLine line = AimLineFor(pos, forceVector);
    magPercent = line.magPercent;
    currentColor = line.colour;
  }
  lineRendererVector = AimLineFor(pos, forceVector).to;
  if (lineRenderer) {
    lineRenderer->SetPosition(0, pos);
    lineRenderer->SetPosition(1, lineRendererVector);
    lineRenderer->startColour = currentColor;
    lineRenderer->endColour = currentColor;
  }
}

AimLine Player::AimLineFor(const glm::vec3& pos, const glm::vec3& force) const {
  AimLine line;
  line.from = pos;
  // The line runs opposite to the force and stays at the shape's own height, whatever vertical
  // part the force has.
  line.to = glm::vec3(pos.x - force.x, pos.y, pos.z - force.z);
  // The share of the strongest pull: with magBase 5 and magMultiplier 2 a force of length 4 gives
  // 0.4, so the colour is 60% noForceColor and 40% maxForceColor. Both factors must be non-zero.
  line.magPercent = glm::length(force) / (magMultiplier * magBase);
  line.colour = noForceColor * (1.f - line.magPercent) + maxForceColor * line.magPercent;
  return line;
}

// Gives the forceVector with which MouseUp would launch the shape along dir. The sign here cancels
// the one in MouseUp's factor, so away-snapping shapes also fly along dir. The height of dir is
// dropped, and a direction with nothing left gives no force.
glm::vec3 Player::ForceVectorFor(glm::vec3 dir, float force) const {
  dir.y = 0.f;
  const float len = glm::length(dir);
  if (len < 1e-6f) return glm::vec3(0.f);
  const float sign = snapDirection == SnapDir::toward ? 1.f : -1.f;
  return sign * dir / len * force;
}

// The reverse of MouseDrag: turns a wanted flight direction and force into the screen points where
// a finger would press and release. On failure the result is empty and error holds the reason; on
// success error is left untouched.
std::optional<AimDrag> Player::DragFor(glm::vec3 dir, float force, std::string& error) {
  dir.y = 0.f;
  if (glm::length(dir) < 1e-6f) {
    error = "the launch direction has no length";
    return std::nullopt;
  }
  dir = glm::normalize(dir);
  const glm::vec3 pos = gameObject()->position();
  // Away-snapping shapes fly opposite to the finger's pull.
  const float sign = snapDirection == SnapDir::toward ? 1.f : -1.f;
  // MouseDrag multiplies the pull by magMultiplier, so it is divided out here: force 6 with
  // multiplier 2 needs a pull of 3 units. MouseDrag still caps the pull at magBase and drops
  // forces under 1.
  const float dist = force / magMultiplier;
  const glm::vec3 dragPoint = pos + sign * dir * dist;
  Camera* cam = world().mainCamera();
  const glm::ivec2 size = world().input().screenSize();
  const auto down = cam ? cam->WorldToScreenPoint(pos, size) : std::nullopt;
  const auto to = cam ? cam->WorldToScreenPoint(dragPoint, size) : std::nullopt;
  if (!down || !to) {
    error = "shape '" + gameObject()->name() + "' or its drag point is not on the screen";
    return std::nullopt;
  }
  return AimDrag{*down, *to};
}

void Player::MouseUp() {
  GameManager* gm = GameManager::instance;
  if (gm->levelManager->moves <= 0) return;
  ShowLine(false);
  if (rb) {
    // Adding the negative of the current velocity brings the body to rest first, so the launch
    // speed depends on the pull alone.
    if (overrideVelocity) rb->AddForce(-rb->velocity(), ForceMode::VelocityChange);
    const float factor = snapDirection == SnapDir::toward ? 1.6f : -1.6f;
    rb->AddForce(factor * forceVector, ForceMode::VelocityChange);
  }
  // Without a force there was no shot, so no sound is played and no move is spent.
  if (forceVector == glm::vec3(0.f)) return;
  gm->soundManager->PlayShoot();
  gm->moveDelay = 0.2f;
  gm->moveDetected = true;
  gm->levelManager->moves -= 1;
}

// With the force zeroed, a MouseUp that still follows neither launches the shape nor spends a
// move.
void Player::CancelMouse() {
  forceVector = glm::vec3(0.f);
  ShowLine(false);
}

// The argument is ignored: gaining and losing focus both drop the pull in progress and the game's
// record of touches.
void Player::OnApplicationFocus(bool) {
  forceVector = glm::vec3(0.f);
  ShowLine(false);
  GameManager::instance->ClearHashtable();
}

}  // namespace polyx
