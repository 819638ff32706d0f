// A finger that lands beside a shape, as fingers do on a phone where shapes are smaller than a
// fingertip, holds it instead of turning the board; a touch well away from every shape still
// turns the board.
#include "gameplay/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace polyx::test {
namespace {

using nlohmann::json;

class TouchReach : public ScenarioTest {};

std::string Touches(double x, double y, double dx, double dy) {
  auto at = [](double px, double py) { return std::to_string(px) + " " + std::to_string(py) + "\n"; };
  return "touch down 1 " + at(x, y) + "frames 1\ntouch move 1 " + at(x + dx, y + dy) + "frames 1\ndump\n" +
         "touch up 1 " + at(x + dx, y + dy) + "frames 3\ndump\n";
}

TEST_F(TouchReach, ANearMissHoldsTheShapeAndAFarTouchTurnsTheBoard) {
  // Level 11: one shape in the middle of the board, the other far off in a corner.
  struct Size {
    const char* size;
    double scale;  // of 540 x 960
  };
  for (const Size s : {Size{"540x960", 1.0}, Size{"360x640", 2.0 / 3.0}}) {
    SCOPED_TRACE(s.size);
    const std::string args = std::string("--size ") + s.size;
    const std::string start = "start 11\nseconds 1\ndump\n";
    const RunResult probe = Run(start, 5, args);
    ASSERT_EQ(probe.code, 0) << probe.err;
    const json p = probe.dumps().at(0);
    json middle;
    for (const json& shape : p["shapes"])
      if (shape["active"].get<bool>() && std::abs(shape["pos"][0].get<double>()) < 0.1) middle = shape;
    ASSERT_FALSE(middle.is_null());
    const double x = middle["screen"][0], y = middle["screen"][1];
    const int moves = p["level"]["moves"];

    struct Case {
      const char* what;
      double offset;  // pixels at 540 x 960 to the right of the shape's centre
      bool holds;
    };
    for (const Case c : {Case{"30 px beside the centre", 30.0, true}, Case{"on the shape's edge", 20.0, true},
                         Case{"well away on the board", 120.0, false}}) {
      SCOPED_TRACE(c.what);
      // Pull straight down the screen, far enough for a shot.
      const RunResult r = Run(start + Touches(x + c.offset * s.scale, y, 0.0, -90.0 * s.scale), 5, args);
      ASSERT_EQ(r.code, 0) << r.err;
      const auto d = r.dumps();
      ASSERT_EQ(d.size(), 3u);
      const double turned = std::abs(d[2]["board"]["rotationY"].get<double>() - d[0]["board"]["rotationY"].get<double>());
      if (c.holds) {
        EXPECT_TRUE(std::find(d[1]["active"].begin(), d[1]["active"].end(), "cancelButton") != d[1]["active"].end())
            << "the shape is held while the finger is down";
        EXPECT_LT(turned, 0.01) << "the board does not turn";
        EXPECT_EQ(d[2]["level"]["moves"], moves - 1) << "lifting the finger launches the shape";
      } else {
        EXPECT_GT(turned, 1.0) << "the board turns";
        EXPECT_EQ(d[2]["level"]["moves"], moves) << "no shape was launched";
      }
    }
  }
}

}  // namespace
}  // namespace polyx::test
