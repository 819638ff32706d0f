/*
 * Computes a camera's view, projection and pixel conversions, simulates particle bursts, names the
 * scene-data fields of the drawable components, and picks the world's main camera. The camera
 * conversions all take their pose from EyeFor, so rays and projected points agree with ViewMatrix
 * on landscape screens too. Play creates a burst's particles, and Tick then moves and removes
 * them. The strings in the Reflect methods are the keys looked up in scene data, so renaming one
 * breaks scenes that use it.
 */
#include "platform/scene/render_components.h"

#include "platform/core/field_visitor.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace polyx {

void Camera::Reflect(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView);
  v.Field("nearClip", nearClip);
  v.Field("farClip", farClip);
  v.Field("clearColour", clearColour);
  v.Field("clearColourBottom", clearColourBottom);
  v.Field("landscapeTurn", landscapeTurn);
  v.Field("landscapeDistance", landscapeDistance);
}

void Camera::EyeFor(glm::ivec2 screen, glm::vec3& eye, glm::quat& q) const {
  const GameObject* o = gameObject();
  eye = o->position();
  q = o->rotation();
  if (!landscapeTurn || screen.x <= screen.y) return;
  const glm::vec3 forward = q * glm::vec3(0, 0, 1);
  if (forward.y > -1e-3f) return;  // not looking down: no ground point to turn about
  // Stretches forward until it reaches y = 0. With the eye at (0, 10, -10) looking down at 45
  // degrees towards +z, ground is (0, 0, 0); the turn takes the offset (0, 10, -10) to (-10, 10,
  // 0), and a landscapeDistance of 0.8 puts the eye at (-8, 8, 0).
  const glm::vec3 ground = eye + forward * (-eye.y / forward.y);
  const glm::quat turn = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
  eye = ground + (turn * (eye - ground)) * landscapeDistance;
  q = turn * q;
}

glm::mat4 Camera::ViewMatrix(glm::ivec2 screen) const {
  glm::vec3 eye;
  glm::quat q;
  EyeFor(screen, eye, q);
  // The camera looks along its forward (+z), y up.
  return glm::lookAt(eye, eye + q * glm::vec3(0, 0, 1), q * glm::vec3(0, 1, 0));
}

glm::mat4 Camera::ProjectionMatrix(glm::ivec2 screen) const {
  const float aspect = screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 1.f;
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

void Camera::ScreenPointToRay(glm::vec2 pixel, glm::ivec2 screen, glm::vec3& origin, glm::vec3& direction) const {
  const glm::mat4 inv = glm::inverse(ProjectionMatrix(screen) * ViewMatrix(screen));
  const glm::vec2 ndc(2.f * pixel.x / static_cast<float>(screen.x) - 1.f, 2.f * pixel.y / static_cast<float>(screen.y) - 1.f);
  // Unprojects the pixel at both ends of GLM's default depth range, -1 and 1; dividing by w undoes
  // the perspective. On a screen 200 pixels wide, pixel.x = 150 gives ndc.x = 0.5.
  glm::vec4 nearP = inv * glm::vec4(ndc, -1.f, 1.f);
  glm::vec4 farP = inv * glm::vec4(ndc, 1.f, 1.f);
  nearP /= nearP.w;
  farP /= farP.w;
  origin = glm::vec3(nearP);
  direction = glm::normalize(glm::vec3(farP - nearP));
}

std::optional<glm::vec2> Camera::WorldToScreenPoint(const glm::vec3& p, glm::ivec2 screen) const {
  const glm::vec4 clip = ProjectionMatrix(screen) * ViewMatrix(screen) * glm::vec4(p, 1.f);
  // w is the distance along the view direction, so points at or behind the eye plane stop here,
  // before the division. Points in front but off the screen still get a position.
  if (clip.w <= 1e-6f) return std::nullopt;
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return glm::vec2((ndc.x + 1.f) * 0.5f * static_cast<float>(screen.x), (ndc.y + 1.f) * 0.5f * static_cast<float>(screen.y));
}

void Light::Reflect(FieldVisitor& v) {
  v.Field("colour", colour);
  v.Field("intensity", intensity);
  v.Field("ambient", ambient);
  v.Field("shadows", shadows);
}

glm::vec3 Light::direction() const { return gameObject()->rotation() * glm::vec3(0, 0, 1); }

void MeshRenderer::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("mesh", mesh);
  v.Field("material", material);
  v.Field("castShadow", castShadow);
}

void LineRenderer::Reflect(FieldVisitor& v) {
  v.Field("start", start);
  v.Field("end", end);
  v.Field("startColour", startColour);
  v.Field("endColour", endColour);
  v.Field("width", width);
}

void TextMesh::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("text", text);
  v.Field("characterSize", characterSize);
}

ParticleBurst::~ParticleBurst() {
  if (registered_) world().RemoveTickable(this);
}

void ParticleBurst::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("count", count);
  v.Field("speed", speed);
  v.Field("lifetime", lifetime);
  v.Field("size", size);
  v.Field("playOnEnable", playOnEnable);
}

void ParticleBurst::Play() {
  particles_.clear();
  const glm::vec3 at = gameObject()->position();
  // Evenly spread on a golden-angle spiral: looks random, needs no random numbers, so play
  // stays repeatable whatever else draws from the game's generator.
  const int n = std::max(0, std::min(count, 512));
  // With n = 0 the loop is skipped, so t never divides by zero. up stays between 0.2 and 1, so the
  // directions point upwards, and r makes dir unit length. The speed factor varies from 0.6 to 1:
  // i = 3 gives 21 % 5 = 1, so 0.7 of speed.
  for (int i = 0; i < n; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    const float up = 0.2f + 0.8f * t;
    const float ang = static_cast<float>(i) * 2.39996323f;
    const float r = std::sqrt(std::max(0.f, 1.f - up * up));
    const glm::vec3 dir(r * std::cos(ang), up, r * std::sin(ang));
    particles_.push_back({at, dir * speed * (0.6f + 0.4f * ((i * 7) % 5) / 4.f), 0.f, lifetime * (0.7f + 0.3f * t)});
  }
}

void ParticleBurst::OnActivated() {
  // Activation can come more than once, but the tickable is added once and stays until the
  // destructor removes it.
  if (!registered_) {
    world().AddTickable(TickPhase::Animate, this);
    registered_ = true;
  }
  if (playOnEnable) Play();
}

void ParticleBurst::Tick(TickPhase, const Time& time) {
  const float dt = time.deltaTime;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= 6.f * dt;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());
}

}  // namespace polyx

namespace polyx {

Camera* World::mainCamera() const {
  Camera* first = nullptr;
  for (GameObject* o : objectList_) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    auto* c = o->GetComponent<Camera>();
    if (!c || !c->enabled()) continue;
    // A tagged camera wins wherever it stands in the list; otherwise the first active, enabled one
    // is returned, or null if there is none.
    if (o->tag() == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

}  // namespace polyx
