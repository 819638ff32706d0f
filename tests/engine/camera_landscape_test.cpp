// The camera's landscape turn: on a wide screen a board laid out for portrait turns a quarter so
// that its long side runs along the screen's width and it comes closer; rays and screen points
// turn with it, and a portrait screen keeps the scene's own pose.
#include "engine/engine_fixture.h"

#include "platform/scene/render_components.h"

#include <glm/geometric.hpp>

namespace polyx::test {
namespace {

class CameraLandscape : public EngineTest {};

TEST_F(CameraLandscape, AWideScreenShowsTheBoardsLongSideAcrossItsWidth) {
  Start(R"({"objects": [{"name": "cam", "position": [0, 20, -11], "rotation": [62, 0, 0],
            "components": [{"type": "Camera", "fieldOfView": 50, "landscapeTurn": true, "landscapeDistance": 0.8}]}]})");
  const Camera* cam = world.Find("cam")->GetComponent<Camera>();
  ASSERT_NE(cam, nullptr);
  // The ends of the board's long axis (z, 14 deep).
  const glm::vec3 nearEnd(0, 0, -7), farEnd(0, 0, 7);
  struct Case {
    glm::ivec2 screen;
    bool across;  // the long axis runs along the screen's width
  };
  for (const Case c : {Case{{540, 960}, false}, Case{{1280, 720}, true}, Case{{2048, 1536}, true}}) {
    SCOPED_TRACE(c.screen.x);
    const auto a = cam->WorldToScreenPoint(nearEnd, c.screen), b = cam->WorldToScreenPoint(farEnd, c.screen);
    ASSERT_TRUE(a && b);
    const glm::vec2 d = glm::abs(*b - *a);
    EXPECT_EQ(d.x > d.y, c.across);
    // A ray through a projected point comes back to that point on the board.
    glm::vec3 origin, dir;
    cam->ScreenPointToRay(*b, c.screen, origin, dir);
    const glm::vec3 hit = origin + dir * (-origin.y / dir.y);
    EXPECT_LT(glm::length(hit - farEnd), 1e-2f);
  }
  glm::vec3 eye;
  glm::quat q;
  cam->EyeFor({540, 960}, eye, q);
  EXPECT_LT(glm::length(eye - glm::vec3(0, 20, -11)), 1e-4f) << "portrait keeps the scene's pose";
}

}  // namespace
}  // namespace polyx::test
