// The hint seen from outside: the button comes after two losses in a row of a level (and goes
// with a win or another level), finds the first shot of a winning line and shows it as a ghost
// aim line, that shot taken by a finger wins, a board that cannot be won in the moves left gets
// "No hint found", a win after a hint earns no bonus, and the search leaves the player's saves
// alone. Fixture level 86 holds a cube and a cone (one shot wins, two moves); level 312 two pairs
// of kinds (two shots win, two moves).
#include "gameplay/scenario.h"

#include "support/run_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace polyx::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class Hint : public ScenarioTest {
 protected:
  // The script so far, its last dump's active shapes, leftmost first.
  std::vector<json> Board(const std::string& script) {
    const RunResult r = Run(script + "dump\n");
    const std::vector<json> d = r.dumps();
    if (r.code != 0 || d.empty()) {
      ADD_FAILURE() << "the probe run failed: " << r.err;
      return {};
    }
    std::vector<json> shapes;
    for (const json& s : d.back()["shapes"])
      if (s["active"].get<bool>()) shapes.push_back(s);
    std::sort(shapes.begin(), shapes.end(),
              [](const json& a, const json& b) { return a["pos"][0].get<double>() < b["pos"][0].get<double>(); });
    return shapes;
  }

  // Uses `n` moves on weak shots of the leftmost shape into the wall beside it: nothing clears.
  std::string WasteMoves(const std::string& script, int n) {
    const std::vector<json> shapes = Board(script);
    if (shapes.empty()) return script;
    std::string s = script;
    for (int i = 0; i < n; ++i) s += "launch " + shapes.front()["name"].get<std::string>() + " dir -1 0 3\nseconds 2\n";
    return s;
  }

  // Level `level` started, lost `losses` times in a row by wasting its two moves, and started again.
  std::string AfterLosses(int level, int losses) {
    std::string s = "start " + std::to_string(level) + "\nframes 60\n";
    for (int i = 0; i < losses; ++i)
      s = WasteMoves(s, 2) + "until lost 10\nseconds 3\npress LostWinRestartClick\nuntil running 5\nframes 60\n";
    return s;
  }
};

bool ButtonShown(const json& d) { return d["buttons"].contains("hintButton") && d["buttons"]["hintButton"].get<bool>(); }

TEST_F(Hint, TheButtonComesAfterTwoLossesInARowAndGoesWithAWinOrAnotherLevel) {
  const std::string once = AfterLosses(86, 1);
  const std::string twice = AfterLosses(86, 2);
  const std::vector<json> shapes = Board(twice);
  ASSERT_EQ(shapes.size(), 2u);
  const std::string win = "launch " + shapes[0]["name"].get<std::string>() + " at " +
                          shapes[1]["name"].get<std::string>() + " 15\nuntil winning 10\nseconds 5\n";
  struct Case {
    const char* when;
    std::string script;
    bool shown;
    int losses;
  };
  const std::vector<Case> cases = {
      {"at the first attempt", "start 86\nframes 60\n", false, 0},
      {"after one loss", once, false, 1},
      {"after two losses in a row", twice, true, 2},
      {"paused after two losses", twice + "press doPause\nframes 2\n", false, 2},
      {"after a win of the level", twice + win + "press LostWinRestartClick\nuntil running 5\nframes 2\n", false, 0},
      {"at another level", twice + "press doPause\npress pauseMenuExitClick\nseconds 1\nstart 312\nframes 2\n", false, 0},
      {"back at the level after another", twice + "press doPause\npress pauseMenuExitClick\nseconds 1\nstart 312\n"
                                                  "press doPause\npress pauseMenuExitClick\nseconds 1\nstart 86\nframes 2\n",
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const RunResult r = Run(c.script + "dump\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const json d = r.dumps().back();
    EXPECT_EQ(ButtonShown(d), c.shown);
    EXPECT_EQ(d["hint"]["lossesInARow"], c.losses);
    EXPECT_EQ(d["hint"]["state"], "none");
  }
}

TEST_F(Hint, FindsAFirstShotThatWinsShowsItAsAGhostAimLineAndTheWinEarnsNoBonus) {
  const std::string before = AfterLosses(86, 2);
  const RunResult r = Run(before + "dump\npress HintClick\nframes 1\ndump\nseconds 2\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["hint"]["state"], "none");
  EXPECT_TRUE(d[0]["hint"]["line"].is_null());
  EXPECT_EQ(d[1]["hint"]["state"], "searching");
  EXPECT_FALSE(ButtonShown(d[1])) << "the button waits while the search runs";
  const json& h = d[2]["hint"];
  ASSERT_EQ(h["state"], "shown") << h.dump();
  EXPECT_FALSE(d[2]["active"].dump().find("hintButton") != std::string::npos) << "the button goes when the hint shows";
  EXPECT_TRUE(d[2]["level"]["noBonus"].get<bool>());
  EXPECT_GT(h["framesSimulated"].get<long>(), 0);

  // The ghost line starts at the hinted shape and points along the shot, the aim line's length
  // for its force, in the aim line's colour for that force (yellow to red), see-through.
  const std::string shape = h["shape"];
  json pos;
  for (const json& s : d[2]["shapes"])
    if (s["name"] == shape && s["active"].get<bool>()) pos = s["pos"];
  ASSERT_FALSE(pos.is_null()) << shape << " is on the board";
  const json& line = h["line"];
  ASSERT_FALSE(line.is_null());
  const double dx = h["dir"][0], dz = h["dir"][1], force = h["force"];
  EXPECT_NEAR(line["from"][0].get<double>(), pos[0].get<double>(), 0.01);
  EXPECT_NEAR(line["from"][2].get<double>(), pos[2].get<double>(), 0.01);
  const double lx = line["to"][0].get<double>() - line["from"][0].get<double>();
  const double lz = line["to"][2].get<double>() - line["from"][2].get<double>();
  EXPECT_NEAR(std::hypot(lx, lz), force, 0.01);
  EXPECT_NEAR(lx * dz - lz * dx, 0.0, 0.01 * force) << "along the shot";
  const double share = force / 30.0;  // of the strongest aim
  EXPECT_NEAR(line["colour"][0].get<double>(), 1.0, 1e-3);
  EXPECT_NEAR(line["colour"][1].get<double>(), 0.92156863 * (1.0 - share), 2e-3);
  EXPECT_LT(line["colour"][3].get<double>(), 0.9);
  EXPECT_GT(line["colour"][3].get<double>(), 0.2);
  EXPECT_GE(line["width"].get<double>(), 0.4) << "as wide as the aim line";

  // Taken by a finger as shown, the shot wins, and the tally grants no time or moves bonus.
  char shot[160];
  std::snprintf(shot, sizeof shot, "launch %s dir %.4f %.4f %.2f\n", shape.c_str(), dx, dz, force);
  const RunResult w = Run(before + "press HintClick\nseconds 2\n" + shot + "frames 1\ndump\nuntil winning 10\nseconds 8\ndump\n");
  ASSERT_EQ(w.code, 0) << w.err;
  const std::vector<json> e = w.dumps();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_TRUE(e[0]["hint"]["line"].is_null()) << "the ghost goes with the launch";
  EXPECT_EQ(e[1]["gameState"], "winning");
  EXPECT_TRUE(e[1]["level"]["noBonus"].get<bool>());
  const std::string numbers = e[1]["texts"]["winPanelScoreNumbers"];
  EXPECT_NE(numbers.find("5 X 0 = 0"), std::string::npos) << numbers;
  EXPECT_NE(numbers.find("10 X 0 = 0"), std::string::npos) << numbers;
  EXPECT_EQ(e[1]["score"]["hiscore"], e[1]["score"]["levelScore"]) << "the best is the banked score alone";
}

// The launch the runner makes along a hint's shot, from a dump with the hint shown.
std::string HintedLaunch(const json& dump) {
  const json& h = dump["hint"];
  char shot[160];
  std::snprintf(shot, sizeof shot, "launch %s dir %.4f %.4f %.2f\n", h["shape"].get<std::string>().c_str(),
                h["dir"][0].get<double>(), h["dir"][1].get<double>(), h["force"].get<double>());
  return shot;
}

TEST_F(Hint, HintAfterHintWinsABoardOfTwoPairs) {
  // Each hint is searched on the board as the last shot left it; following them wins.
  std::string s = AfterLosses(312, 2);
  for (int shot = 0; shot < 2; ++shot) {
    SCOPED_TRACE(shot);
    s += "press HintClick\nseconds 5\n";
    const RunResult r = Run(s + "dump\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const json d = r.dumps().back();
    ASSERT_EQ(d["hint"]["state"], "shown") << d["hint"].dump();
    EXPECT_EQ(d["level"]["moves"], 2 - shot);
    s += HintedLaunch(d) + "seconds 3\n";
  }
  const RunResult r = Run(s + "until winning 10\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.dumps().back()["gameState"], "winning");
  EXPECT_TRUE(r.dumps().back()["level"]["noBonus"].get<bool>());
}

TEST_F(Hint, TurningTheBoardTurnsTheHintWithIt) {
  const std::string shown = AfterLosses(86, 2) + "press HintClick\nseconds 2\n";
  const RunResult probe = Run(shown + "dump\n");
  ASSERT_EQ(probe.code, 0) << probe.err;
  const json before = probe.dumps().back();
  ASSERT_EQ(before["hint"]["state"], "shown");
  // A finger well away from both shapes, pulled down the screen: the board turns.
  std::vector<json> on;
  for (const json& sh : before["shapes"])
    if (sh["active"].get<bool>()) on.push_back(sh["screen"]);
  ASSERT_EQ(on.size(), 2u);
  const double x = (on[0][0].get<double>() + on[1][0].get<double>()) / 2 + 150;
  const double y = (on[0][1].get<double>() + on[1][1].get<double>()) / 2;
  char turn[200];
  std::snprintf(turn, sizeof turn, "touch down 1 %.0f %.0f\nframes 1\ntouch move 1 %.0f %.0f\nframes 1\ntouch up 1 %.0f %.0f\nframes 3\n",
                x, y, x, y - 90, x, y - 90);
  const std::string turned = shown + turn;
  const RunResult r = Run(turned + "dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const json after = r.dumps().back();
  const double by = after["board"]["rotationY"].get<double>() - before["board"]["rotationY"].get<double>();
  ASSERT_GT(std::abs(by), 1.0) << "the board turned";
  ASSERT_EQ(after["hint"]["state"], "shown");
  EXPECT_EQ(after["level"]["moves"], before["level"]["moves"]) << "no shape was launched";
  // The shot turns by the board's turn (yaw about y: x towards z's opposite, as the board's).
  const auto yaw = [](const json& d) { return std::atan2(d[0].get<double>(), d[1].get<double>()) * 180.0 / std::numbers::pi; };
  double change = yaw(after["hint"]["dir"]) - yaw(before["hint"]["dir"]);
  change = std::remainder(change, 360.0);
  EXPECT_NEAR(change, std::remainder(by, 360.0), 0.5);
  // And the turned shot still wins.
  const RunResult w = Run(turned + HintedLaunch(after) + "until winning 10\ndump\n");
  ASSERT_EQ(w.code, 0) << w.err;
  EXPECT_EQ(w.dumps().back()["gameState"], "winning");
}

TEST_F(Hint, ABoardThatCannotBeWonInTheMovesLeftGetsNoHintFound) {
  // Two pairs to clear and one move left once the first is wasted.
  const std::string before = WasteMoves(AfterLosses(312, 2), 1);
  std::string watch;
  for (int i = 0; i < 22; ++i) watch += "frames 20\ndump\n";  // the search gives up within 6 s
  const RunResult r = Run(before + "dump\npress HintClick\n" + watch);
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 23u);
  ASSERT_EQ(d[0]["level"]["moves"], 1);
  ASSERT_TRUE(ButtonShown(d[0]));
  // The first moment it has given up: the notice tells so.
  size_t end = 1;
  while (end < d.size() && d[end]["hint"]["state"] == "searching") ++end;
  ASSERT_LT(end, d.size()) << "still searching after 7.3 s";
  d = {d[0], d[end]};
  EXPECT_EQ(d[1]["gameState"], "running");
  EXPECT_EQ(d[1]["hint"]["state"], "notFound");
  EXPECT_TRUE(d[1]["hint"]["line"].is_null());
  EXPECT_GT(d[1]["hint"]["framesSimulated"].get<long>(), 0);
  ASSERT_FALSE(d[1]["notice"].is_null());
  EXPECT_EQ(d[1]["notice"]["text"], "No hint found");
  EXPECT_FALSE(ButtonShown(d[1]));
  EXPECT_FALSE(d[1]["level"]["noBonus"].get<bool>()) << "no hint was shown";
  // The live board is as the player left it: the copy's shots moved nothing here.
  ASSERT_EQ(d[0]["shapes"].size(), d[1]["shapes"].size());
  for (size_t i = 0; i < d[0]["shapes"].size(); ++i) {
    EXPECT_EQ(d[0]["shapes"][i]["name"], d[1]["shapes"][i]["name"]);
    EXPECT_EQ(d[0]["shapes"][i]["active"], d[1]["shapes"][i]["active"]);
  }
  EXPECT_EQ(d[0]["level"]["moves"], d[1]["level"]["moves"]);
}

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = ReadWholeFile(e.path());
  return out;
}

TEST_F(Hint, TheSearchNeitherReadsNorWritesThePlayersSaves) {
  // The copy clears shapes and loses over and over while it searches, and wins on the second
  // board: were its saves the player's, the collection and the best score would be written. The
  // same runs with and without the search end with the same folder, byte for byte.
  struct Case {
    const char* board;
    std::string before;
    const char* outcome;
  };
  const std::vector<Case> cases = {{"two pairs, one move", WasteMoves(AfterLosses(312, 2), 1), "notFound"},
                                   {"one shot wins", AfterLosses(86, 2), "shown"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    const RunResult plain = Run(c.before + "seconds 6\nquit\n");
    ASSERT_EQ(plain.code, 0) << plain.err;
    const auto without = Files(dir_ / "data");
    ASSERT_FALSE(without.empty()) << "the game keeps its own files there";
    const RunResult hinted = Run(c.before + "press HintClick\nseconds 6\ndump\nquit\n");
    ASSERT_EQ(hinted.code, 0) << hinted.err;
    const json d = hinted.dumps().back();
    ASSERT_EQ(d["hint"]["state"], c.outcome);
    EXPECT_EQ(d["score"]["hiscore"], 0);
    EXPECT_EQ(Files(dir_ / "data"), without);
  }
}

}  // namespace
}  // namespace polyx::test
