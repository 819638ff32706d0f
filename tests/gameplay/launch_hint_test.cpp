// On level 1 a hand shows how to play: it lands on a shape, pulls back and lets go, until the
// player's first launch; no other level shows it.
#include "gameplay/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace polyx::test {
namespace {

using nlohmann::json;

class LaunchHint : public ScenarioTest {};

bool Active(const json& d, const std::string& name) {
  return std::find(d["active"].begin(), d["active"].end(), name) != d["active"].end();
}

// The fingertip: the top centre of the hand's rect.
std::pair<double, double> Tip(const json& d) {
  for (const json& w : d["widgets"])
    if (w["name"] == "launchHintHandGO") {
      const json& r = w["rect"];
      return {r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>()};
    }
  return {-1e9, -1e9};
}

TEST_F(LaunchHint, TheHandPullsAShapeBackOnLevelOneUntilTheFirstLaunch) {
  const std::vector<std::string> names = ShapeNames(1);
  ASSERT_EQ(names.size(), 2u);
  std::string script = "start 1\nframes 20\ndump\nseconds 0.8\ndump\n";         // on the shape, then pulled back
  script += "launch " + names[0] + " dir 1 0 4\nframes 2\ndump\n";             // the first launch
  script += "start 2\nseconds 1\ndump\n";                                      // another level
  const RunResult r = Run(script);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 4u);
  ASSERT_TRUE(Active(d[0], "launchHintHandGO"));
  ASSERT_TRUE(Active(d[1], "launchHintHandGO"));
  const json* shape = nullptr;
  for (const json& s : d[0]["shapes"])
    if (s["active"].get<bool>()) { shape = &s; break; }
  ASSERT_NE(shape, nullptr);
  const auto [x0, y0] = Tip(d[0]);
  const auto [x1, y1] = Tip(d[1]);
  const double sx = (*shape)["screen"][0], sy = (*shape)["screen"][1];
  EXPECT_LT(std::hypot(x0 - sx, y0 - sy), 20.0) << "the fingertip lands on the shape";
  EXPECT_GT(std::hypot(x1 - sx, y1 - sy), 60.0) << "and pulls it back";
  EXPECT_FALSE(Active(d[2], "launchHintHandGO")) << "gone after the first launch";
  EXPECT_FALSE(Active(d[3], "launchHintHandGO")) << "only level 1 shows it";
}

}  // namespace
}  // namespace polyx::test
