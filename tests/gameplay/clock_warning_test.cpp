// The clock warns before the frame drops: its text and the disc behind its face turn red with
// the ticking in the last seconds, and a new level starts with the clock in its own colours.
#include "gameplay/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace polyx::test {
namespace {

using nlohmann::json;

class ClockWarning : public ScenarioTest {};

json Widget(const json& dump, const std::string& name) {
  for (const json& w : dump["widgets"])
    if (w["name"] == name) return w;
  return nullptr;
}

bool Red(const json& w) {
  const json& c = w["colour"];
  return c[0].get<double>() > 0.7 && c[1].get<double>() < 0.3 && c[2].get<double>() < 0.3;
}

TEST_F(ClockWarning, TurnsRedForTheLastSecondsAndBackAtTheNextLevel) {
  // Level 1 of the fixtures gives 15 s; no shape is touched, so the clock runs down.
  const RunResult r = Run("start 1\nseconds 1\ndump\nseconds 7.5\ndump\nseconds 1.5\ndump\nstart 1\nframes 2\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 4u);
  struct Case {
    size_t dump;
    bool red;
    const char* when;
  };
  for (const Case c : {Case{0, false, "with plenty of time"}, Case{1, false, "just before the last six seconds"},
                       Case{2, true, "in the last six seconds"}, Case{3, false, "at the next level"}}) {
    SCOPED_TRACE(c.when);
    EXPECT_EQ(d[c.dump]["gameState"], "running");
    const json text = Widget(d[c.dump], "timerText"), disc = Widget(d[c.dump], "timerWatchBackGO");
    ASSERT_FALSE(text.is_null() || disc.is_null());
    EXPECT_EQ(Red(text), c.red) << d[c.dump]["level"]["timer"];
    EXPECT_EQ(Red(disc), c.red);
  }
  EXPECT_TRUE(std::find(d[2]["sounds"].begin(), d[2]["sounds"].end(), "ticking") != d[2]["sounds"].end() ||
              d[2]["audio"]["ticking"]["playing"].get<bool>())
      << "with the ticking";
}

}  // namespace
}  // namespace polyx::test
