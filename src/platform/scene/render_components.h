#pragma once
// What the renderer draws, as components: camera, light, meshes, the two-point line, 3D text and
// particle bursts. Headless runs keep all their state; only nothing is drawn.
#include "platform/core/world.h"
#include "platform/ui/widgets.h"

#include <glm/mat4x4.hpp>

#include <optional>
#include <string>
#include <vector>

namespace polyx {

class Camera : public Component {
 public:
  const char* TypeName() const override { return "Camera"; }
  void Reflect(FieldVisitor& v) override;
  float fieldOfView = 60.f;  ///< vertical, degrees
  float nearClip = 0.1f;
  float farClip = 200.f;
  glm::vec4 clearColour{0.80f, 0.90f, 0.97f, 1.f};
  glm::vec4 clearColourBottom{0.98f, 0.93f, 0.86f, 1.f};

  /// On a landscape screen: turn the view a quarter about the world's up axis through the point
  /// the camera looks at on the ground (y = 0), so that a board laid out for portrait shows its
  /// long side along the screen's width, and bring the eye closer by `landscapeDistance`.
  bool landscapeTurn = false;
  float landscapeDistance = 1.f;  ///< share of the eye's distance to that point kept in landscape

  /// Where the eye is and how it is turned for a screen of this size (the object's own pose,
  /// unless landscapeTurn applies).
  void EyeFor(glm::ivec2 screen, glm::vec3& eye, glm::quat& rotation) const;
  glm::mat4 ViewMatrix(glm::ivec2 screen) const;
  glm::mat4 ProjectionMatrix(glm::ivec2 screen) const;
  /// The ray from the camera through a screen pixel (origin lower-left) at depth 0 (near plane).
  void ScreenPointToRay(glm::vec2 pixel, glm::ivec2 screen, glm::vec3& origin, glm::vec3& direction) const;
  /// Pixel position of a world point (origin lower-left); nothing when behind the camera.
  std::optional<glm::vec2> WorldToScreenPoint(const glm::vec3& p, glm::ivec2 screen) const;
};

class Light : public Component {
 public:
  const char* TypeName() const override { return "Light"; }
  void Reflect(FieldVisitor& v) override;
  glm::vec3 colour{1.f, 0.97f, 0.92f};
  float intensity = 1.f;
  glm::vec3 ambient{0.50f, 0.55f, 0.62f};
  bool shadows = true;
  /// The direction the light travels: the object's forward.
  glm::vec3 direction() const;
};

class MeshRenderer : public Graphic {
 public:
  const char* TypeName() const override { return "MeshRenderer"; }
  void Reflect(FieldVisitor& v) override;
  std::string mesh;      ///< procedural mesh name ("Cube", "Plane", …)
  std::string material;  ///< material name ("CheckerBlue", …); "" for plain colour
  bool castShadow = true;
};

/// A line between two world points with a colour at each end.
class LineRenderer : public Component {
 public:
  const char* TypeName() const override { return "LineRenderer"; }
  void Reflect(FieldVisitor& v) override;
  glm::vec3 start{0.f}, end{0.f};
  glm::vec4 startColour{1.f, 1.f, 0.f, 1.f};
  glm::vec4 endColour{1.f, 0.f, 0.f, 1.f};
  float width = 0.15f;
  void SetPosition(int index, const glm::vec3& p) { (index == 0 ? start : end) = p; }
};

/// Text placed in the 3D scene, facing the camera.
class TextMesh : public Graphic {
 public:
  const char* TypeName() const override { return "TextMesh"; }
  void Reflect(FieldVisitor& v) override;
  std::string text;
  float characterSize = 0.6f;  ///< line height in world units
};

/// A burst of particles that fly out and fade; plays when its object is shown.
class ParticleBurst : public Graphic, public Tickable {
 public:
  ~ParticleBurst() override;
  const char* TypeName() const override { return "ParticleBurst"; }
  void Reflect(FieldVisitor& v) override;
  int count = 24;
  float speed = 3.f;
  float lifetime = 0.7f;
  float size = 0.25f;
  bool playOnEnable = true;

  struct Particle { glm::vec3 position, velocity; float age, life; };
  const std::vector<Particle>& particles() const { return particles_; }
  void Play();
  void OnActivated() override;
  void Tick(TickPhase phase, const Time& time) override;

 private:
  std::vector<Particle> particles_;
  bool registered_ = false;
};

}  // namespace polyx
