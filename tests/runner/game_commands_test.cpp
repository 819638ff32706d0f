// The game's own runner commands (start, launch, until) and the soak option, given bad values:
// each answers with one clear line and a non-zero exit, never a crash.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  bool exited = false;  ///< ended by exit, not by a signal
  int code = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class GameCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("polyx-gamecmd-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// Runs build/polyx with exactly these arguments (quoted by the caller where needed).
  Outcome Polyx(const std::string& args) {
    const std::string cmd = std::string("'") + POLYX_BINARY + "' " + args + " > '" + (dir_ / "out").string() +
                            "' 2> '" + (dir_ / "err").string() + "'";
    const int st = std::system(cmd.c_str());
    Outcome o;
    o.exited = WIFEXITED(st) && WEXITSTATUS(st) < 128;  // the shell reports a signal as 128 + N
    o.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    o.out = Slurp(dir_ / "out");
    o.err = Slurp(dir_ / "err");
    return o;
  }
  /// Runs a scenario headless on the fixture levels with a fixed seed.
  Outcome Scenario(const std::string& script) {
    std::ofstream(dir_ / "script.txt") << script;
    return Polyx("--headless --seed 5 --levels '" + Levels() + "' --data-dir '" + (dir_ / "data").string() +
                 "' --scenario '" + (dir_ / "script.txt").string() + "'");
  }
  static std::string Levels() { return std::string(POLYX_TEST_DATA) + "/gameplay/levels"; }

  fs::path dir_;
};

/// The line of `err` that holds `text`, or empty.
std::string LineWith(const std::string& err, const std::string& text) {
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line))
    if (line.find(text) != std::string::npos) return line;
  return {};
}

TEST_F(GameCommands, BadValuesFailOnTheirLineWithoutACrash) {
  // Level 1 of the fixture holds two shapes; their names come from the seed, so take them from a run.
  const Outcome named = Scenario("start 1\nframes 1\ndump\n");
  ASSERT_EQ(named.code, 0) << named.err;
  const nlohmann::json d = nlohmann::json::parse(named.out.substr(0, named.out.find('\n')));
  ASSERT_EQ(d["shapes"].size(), 2u);
  const std::string a = d["shapes"][0]["name"], b = d["shapes"][1]["name"];
  const std::string inLevel = "start 1\nframes 1\n";

  struct Case {
    std::string script;
    std::string message;  ///< must appear on the failing line
  };
  const std::vector<Case> cases = {
      {"start 0\n", "scenario line 1: start needs a level number 1 to 320"},
      {"start 321\n", "scenario line 1: start needs a level number 1 to 320"},
      {"start -1\n", "scenario line 1: start needs a level number 1 to 320"},
      {"start abc\n", "scenario line 1: start needs a level number 1 to 320"},
      {"start 1.5\n", "scenario line 1: start needs a level number 1 to 320"},
      {"start 99999999999999999999\n", "scenario line 1: start needs a level number 1 to 320"},
      {"start\n", "scenario line 1: start needs a level number 1 to 320"},
      {"start 1 2\n", "scenario line 1: start needs a level number 1 to 320"},
      {"start 100\n", "scenario line 1: level 100 could not be started"},  // no such file in the fixture
      {inLevel + "launch Nothing at " + b + " 5\n", "scenario line 3: no active shape named 'Nothing'"},
      {inLevel + "launch " + a + " at Nothing 5\n", "scenario line 3: no active shape named 'Nothing'"},
      {inLevel + "launch " + a + " at " + b + " nan\n", "scenario line 3: bad force 'nan'"},
      {inLevel + "launch " + a + " at " + b + " inf\n", "scenario line 3: bad force 'inf'"},
      {inLevel + "launch " + a + " at " + b + " -3\n", "scenario line 3: bad force '-3'"},
      {inLevel + "launch " + a + " at " + b + " 1001\n", "scenario line 3: bad force '1001'"},
      {inLevel + "launch " + a + " at " + a + " 5\n", "scenario line 3: the launch direction has no length"},
      {inLevel + "launch " + a + " at " + b + " 1000\n", "scenario line 3: shape '" + a + "' or its drag point"},
      {inLevel + "launch " + a + " dir 0 0 5\n", "scenario line 3: the launch direction has no length"},
      {inLevel + "launch " + a + " dir nan 1 5\n", "scenario line 3: launch SHAPE dir DX DZ FORCE needs three numbers"},
      {inLevel + "launch " + a + " dir 1 -inf 5\n", "scenario line 3: launch SHAPE dir DX DZ FORCE needs three numbers"},
      {inLevel + "launch " + a + " dir 1 0 -1\n", "scenario line 3: launch SHAPE dir DX DZ FORCE needs three numbers"},
      {inLevel + "launch " + a + " sideways 1 5\n", "scenario line 3: launch SHAPE at OTHER FORCE, or launch SHAPE dir"},
      {"launch\n", "scenario line 1: launch SHAPE at OTHER FORCE, or launch SHAPE dir"},
      {"until\n", "scenario line 1: until STATE [MAX_S]"},
      {"until bogus\n", "scenario line 1: until STATE [MAX_S]"},
      {"until Running\n", "scenario line 1: until STATE [MAX_S]"},
      {"until menu 1 2\n", "scenario line 1: until STATE [MAX_S]"},
      {"until menu abc\n", "scenario line 1: bad seconds 'abc'"},
      {"until menu -1\n", "scenario line 1: bad seconds '-1'"},
      {"until menu nan\n", "scenario line 1: bad seconds 'nan'"},
      {"until menu inf\n", "scenario line 1: bad seconds 'inf'"},
      {"until menu 1e7\n", "scenario line 1: bad seconds '1e7'"},
      {"until running 0.5\n", "scenario line 1: state is menu, not running, after 0.5 s"},
  };
  for (const Case& c : cases) {
    const Outcome o = Scenario(c.script);
    EXPECT_TRUE(o.exited) << c.script << "crashed: " << o.err;
    EXPECT_EQ(o.code, 1) << c.script;
    EXPECT_NE(LineWith(o.err, c.message), "") << c.script << "gave: " << o.err;
  }
}

TEST_F(GameCommands, BadSoakAndFrameTimeOptionsFailWithOneLine) {
  const std::string data = "--data-dir '" + (dir_ / "data").string() + "' ";
  struct Case {
    std::string args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"--headless --soak 0", "polyx: --soak takes seconds from 1 to 604800, not '0'"},
      {"--headless --soak -5", "polyx: --soak takes seconds from 1 to 604800, not '-5'"},
      {"--headless --soak abc", "polyx: --soak takes seconds from 1 to 604800, not 'abc'"},
      {"--headless --soak nan", "polyx: --soak takes seconds from 1 to 604800, not 'nan'"},
      {"--headless --soak inf", "polyx: --soak takes seconds from 1 to 604800, not 'inf'"},
      {"--headless --soak 1e9", "polyx: --soak takes seconds from 1 to 604800, not '1e9'"},
      {"--headless --soak ''", "polyx: --soak takes seconds from 1 to 604800, not ''"},
      {"--headless --soak", "polyx: --soak needs a value"},
      {"--soak 5", "polyx: --soak needs --headless"},
      {"--headless --soak 5 --scenario -", "polyx: --soak and --scenario cannot be used together"},
      {"--headless --soak 5 --seed -1", "polyx: --seed takes a whole number 0 or more, not '-1'"},
      {"--headless --soak 5 --levels /no/such/folder", "/no/such/folder"},
      // A frame time that rounds to nothing would make every timed command endless.
      {"--headless --dt 1e-300 --scenario -", "polyx: --dt takes seconds from 0.0001 to 1, not '1e-300'"},
      {"--headless --dt 0.00001 --scenario -", "polyx: --dt takes seconds from 0.0001 to 1, not '0.00001'"},
  };
  for (const Case& c : cases) {
    const Outcome o = Polyx(data + c.args + " < /dev/null");
    EXPECT_TRUE(o.exited) << c.args << " crashed: " << o.err;
    EXPECT_NE(o.code, 0) << c.args;
    EXPECT_NE(LineWith(o.err, c.message), "") << c.args << " gave: " << o.err;
  }
  // A levels folder without one playable level file leaves nothing to soak.
  fs::create_directories(dir_ / "empty");
  std::ofstream(dir_ / "empty" / "level001.txt") << "nothing here\n";
  const Outcome empty = Polyx(data + "--headless --soak 5 --levels '" + (dir_ / "empty").string() + "'");
  EXPECT_EQ(empty.code, 2);
  EXPECT_NE(LineWith(empty.err, "polyx: soak: no playable level files in"), "") << empty.err;
}

// How much a few seconds hold depends on the machine (a sanitizer build is ten times slower), so
// only a clean end and its figures are asked for here; the watch's checks have tests of their own.
TEST_F(GameCommands, AShortSoakEndsCleanAndReportsItsFigures) {
  const Outcome o = Polyx("--headless --soak 3 --seed 11 --levels '" + Levels() + "' --data-dir '" +
                          (dir_ / "data").string() + "'");
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string figures = LineWith(o.out, " frames, ");
  ASSERT_NE(figures, "") << o.out;
  long frames = 0, started = 0, wins = 0, losses = 0, restarts = 0;
  ASSERT_EQ(std::sscanf(figures.c_str(), "soak: %ld frames, %ld levels started, %ld wins, %ld losses, %ld restarts",
                        &frames, &started, &wins, &losses, &restarts),
            5)
      << figures;
  EXPECT_GT(frames, 0);
  EXPECT_GE(started, wins + losses);
  EXPECT_NE(figures.find("resident memory"), std::string::npos) << figures;
  // It played in the data folder it was given, and left it in place.
  EXPECT_NE(o.out.find("data folder " + (dir_ / "data").string()), std::string::npos) << o.out;
  EXPECT_TRUE(fs::is_directory(dir_ / "data"));
}

}  // namespace

namespace {

std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '{') lines.push_back(nlohmann::json::parse(line));
  return lines;
}

std::string Touch(const char* phase, const nlohmann::json& point) {
  return std::string("touch ") + phase + " 9 " + std::to_string(point[0].get<double>()) + " " +
         std::to_string(point[1].get<double>()) + "\n";
}

// A test outside the app (the browser's) asks where to touch, then touches there for real: the
// points it is given must do what the runner's own commands do.
TEST_F(GameCommands, AimAndWhereGiveThePointsThatLaunchAndPressUse) {
  const Outcome named = Scenario("start 1\nframes 1\ndump\n");
  ASSERT_EQ(named.code, 0) << named.err;
  const nlohmann::json d = JsonLines(named.out).at(0);
  const std::string a = d["shapes"][0]["name"], b = d["shapes"][1]["name"];
  const std::string start = "start 1\nseconds 1\n";

  const Outcome aimed = Scenario(start + "dump\naim " + a + " at " + b + " 9\n");
  ASSERT_EQ(aimed.code, 0) << aimed.err;
  const std::vector<nlohmann::json> lines = JsonLines(aimed.out);
  ASSERT_EQ(lines.size(), 2u) << aimed.out;
  const nlohmann::json& drag = lines[1];
  for (const nlohmann::json& s : lines[0]["shapes"])
    if (s["name"] == a) {
      EXPECT_NEAR(drag["down"][0].get<double>(), s["screen"][0].get<double>(), 0.5);
      EXPECT_NEAR(drag["down"][1].get<double>(), s["screen"][1].get<double>(), 0.5);
    }

  // The same drag by hand and by launch: the same shot.
  const std::string after = "frames 3\nseconds 2\ndump\n";
  const Outcome byHand = Scenario(start + Touch("down", drag["down"]) + Touch("move", drag["to"]) +
                                  Touch("up", drag["to"]) + after);
  const Outcome byLaunch = Scenario(start + "launch " + a + " at " + b + " 9\nseconds 2\ndump\n");
  ASSERT_EQ(byHand.code, 0) << byHand.err;
  ASSERT_EQ(byLaunch.code, 0) << byLaunch.err;
  const nlohmann::json handDump = JsonLines(byHand.out).at(0), launchDump = JsonLines(byLaunch.out).at(0);
  EXPECT_EQ(handDump["level"]["moves"], launchDump["level"]["moves"]);
  EXPECT_NE(handDump["level"]["moves"], d["level"]["moves"]) << "the drag made a move";
  EXPECT_EQ(handDump["shapes"], launchDump["shapes"]);

  // A tap at the centre of where's rectangle is a press of that button.
  const Outcome where = Scenario("seconds 2.6\nwhere tutorOKClick\n");
  ASSERT_EQ(where.code, 0) << where.err;
  const nlohmann::json rect = JsonLines(where.out).at(0)["rect"];
  const nlohmann::json centre = {rect[0].get<double>() + rect[2].get<double>() / 2,
                                 rect[1].get<double>() + rect[3].get<double>() / 2};
  const Outcome tapped = Scenario("seconds 2.6\n" + std::string(Touch("down", centre)) + "frames 1\n" +
                                  Touch("up", centre) + "frames 2\ndump\n");
  ASSERT_EQ(tapped.code, 0) << tapped.err;
  const nlohmann::json menu = JsonLines(tapped.out).at(0);
  const auto& active = menu["active"];
  EXPECT_EQ(std::find(active.begin(), active.end(), "tutorPanel"), active.end()) << "the tutorial closed";
  EXPECT_NE(std::find(active.begin(), active.end(), "mainMenuPanel"), active.end());

  const Outcome none = Scenario("where NoSuchHandler\n");
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("scenario line 1: where: no active, interactable button or toggle calls NoSuchHandler"),
            std::string::npos)
      << none.err;
}

}  // namespace
