// The scenario runner and the command line, driven from outside as tests and tools use them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. The code stays -1 when the shell did not end by a
// normal exit.
struct RunResult {
  int code = -1;
  std::string out, err;
  // Picks the lines of standard output that start with '{' and parses each as one dump, in the
  // order printed; other lines are skipped. Malformed JSON throws, which fails the test. Each call
  // parses afresh.
  std::vector<nlohmann::json> dumps() const {
    std::vector<nlohmann::json> d;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] == '{') d.push_back(nlohmann::json::parse(line));
    return d;
  }
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string Slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Gives each test a scratch folder of its own and runs the real program in it through the shell.
// The data folder lasts for the whole test, so a second Run sees what the first one stored, while
// the script and the two output files are overwritten each time.
class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run side by side out of each other's folders.
    // The folder is removed first in case an earlier process with the same id left one behind.
    dir_ = fs::temp_directory_path() / ("polyx-runner-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs build/polyx headless with the script; `assets` empty: the shipped ones.
  RunResult Run(const std::string& script, const std::string& extraArgs = "", const std::string& assets = "") {
    const fs::path s = dir_ / "script.txt";
    // The unnamed stream closes at the end of this statement, so the script is fully written
    // before the program starts.
    std::ofstream(s) << script;
    std::string cmd;
    // Written in front of the command, the variable is set for that one process and not for the
    // test itself.
    if (!assets.empty()) cmd += "POLYX_ASSETS='" + assets + "' ";
    // The extra arguments go in unquoted, so the shell splits them into several options and the
    // caller must quote paths. They come after the built-in options, which lets a test give
    // --scenario a second time.
    cmd += std::string("'") + POLYX_BINARY + "' --headless --data-dir '" + (dir_ / "data").string() + "' --scenario '" +
           s.string() + "' " + extraArgs + " > '" + (dir_ / "out").string() + "' 2> '" + (dir_ / "err").string() + "'";
    const int st = std::system(cmd.c_str());
    RunResult r;
    // A program killed by a signal shows up as -1 or, when the shell reports it, as 128 plus the
    // signal number; neither can be taken for success.
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = Slurp(dir_ / "out");
    r.err = Slurp(dir_ / "err");
    return r;
  }
  std::string Fixture() const { return std::string(POLYX_TEST_DATA) + "/runner/fixture"; }

  fs::path dir_;
};

TEST_F(Runner, FramesThenDumpCountsFramesAndTime) {
  const RunResult r = Run("frames 10\ndump\nseconds 0.5\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["frame"], 10);
  EXPECT_NEAR(d[0]["time"].get<double>(), 10.0 / 60.0, 1e-3);
  // Frames add up over the whole script: 10 from the first command and 30 from the second.
  EXPECT_EQ(d[1]["frame"], 40);  // ceil(0.5 / (1/60)) = 30 more
  for (const char* key : {"realtime", "timeScale", "active", "texts", "buttons", "toggles", "images", "materials", "audio",
                          "sfxVolumeDb", "sounds", "prefs"})
    EXPECT_TRUE(d[0].contains(key)) << key;
}

TEST_F(Runner, DtOptionChangesTheFrameTime) {
  const RunResult r = Run("seconds 1\ndump\n", "--dt 0.05");
  ASSERT_EQ(r.code, 0) << r.err;
  // One second at 0.05 s a frame is 20 frames, where the default of 1/60 s would give 60.
  EXPECT_EQ(r.dumps().at(0)["frame"], 20);
}

TEST_F(Runner, BadLinesFailWithTheLineNumber) {
  struct Case { const char* script; const char* message; };
  const Case cases[] = {
      {"frames 1\nbogus\n", "scenario line 2: unknown command 'bogus'"},
      {"frames x\n", "scenario line 1: frames takes a whole number"},
      {"frames -3\n", "scenario line 1: frames takes a whole number"},
      {"# comment\n\nseconds nan\n", "scenario line 3: seconds takes a number"},
      {"touch wiggle 0 1 2\n", "scenario line 1: touch: phase must be"},
      {"touch down 0 1\n", "scenario line 1: usage: touch"},
      {"key front\n", "scenario line 1: key: only 'back'"},
      {"focus maybe\n", "scenario line 1: focus takes true or false"},
      {"press NoSuchHandler\n", "scenario line 1: press: no active, interactable button or toggle calls NoSuchHandler"},
      {"type NoSuchHandler 5\n", "scenario line 1: type: no active input field calls NoSuchHandler"},
      {"screenshot /tmp/x.png\n", "scenario line 1: screenshot needs a window"},
      {"dump extra\n", "scenario line 1: usage: dump"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.script);
    EXPECT_NE(r.code, 0) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " gave: " << r.err;
  }
}

TEST_F(Runner, QuitStopsTheScriptAndExitsCleanly) {
  // The third line would fail as an unknown command if it were reached, so exit code 0 shows that
  // the script stopped at quit.
  const RunResult r = Run("frames 2\nquit\nbogus\n");
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(Runner, BadOptionsFailWithOneLine) {
  // The bare --levels is the last argument Run passes, so it has no value to take.
  const char* cases[] = {"--dt 0", "--dt -1", "--dt abc", "--size 100", "--size 10x10", "--size 540x", "--seed -4",
                         "--seed 1x", "--pref soundON", "--pref =1", "--pref a/b=1", "--pref x=1.5", "--frobnicate",
                         "--levels"};
  for (const char* c : cases) {
    const RunResult r = Run("frames 1\n", c);
    // A malformed option gives exactly 2, while the failing scenario lines above are only required
    // to give something other than 0.
    EXPECT_EQ(r.code, 2) << c;
    EXPECT_NE(r.err.find("polyx: "), std::string::npos) << c << ": " << r.err;
  }
  const RunResult missing = Run("frames 1\n", "--levels /no/such/folder");
  EXPECT_NE(missing.code, 0);
  EXPECT_NE(missing.err.find("/no/such/folder"), std::string::npos) << missing.err;
}

TEST_F(Runner, PathsOfTheWrongKindFailWithAClearMessage) {
  // The content is written like a level, and the path is wrong only in naming a file where a
  // folder is wanted.
  std::ofstream(dir_ / "level001.txt") << "Cube\n(0, 1, 0)\n";
  const struct {
    const char* what;
    std::string args;
    std::string says;
  } cases[] = {
      {"levels naming a file", "--levels '" + (dir_ / "level001.txt").string() + "'", "is not a folder"},
      // Run's own --scenario comes first; the last one given is the one used.
      {"scenario naming a folder", "--scenario '" + dir_.string() + "'", "is a folder"},
  };
  for (const auto& c : cases) {
    const RunResult r = Run("frames 1\ndump\n", c.args);
    EXPECT_NE(r.code, 0) << c.what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    // The script holds a dump, so any frame run before the path was refused would show in the
    // output.
    EXPECT_TRUE(r.dumps().empty()) << c.what << ": nothing may run";
  }
}

TEST_F(Runner, DataFoldersArePrivateAndAnEmptyDataHomeFallsBackToTheHomeFolder) {
  const fs::path script = dir_ / "script.txt";
  std::ofstream(script) << "quit\n";
  // Run always passes --data-dir, so this test builds its own command and can leave that option
  // out. The stored pref gives the program something to write, so that prefs.txt must appear. The
  // prefix holds variable settings for the one command.
  const auto polyx = [&](const std::string& prefix, const std::string& args) {
    const std::string cmd = prefix + " '" + POLYX_BINARY + "' --headless --scenario '" + script.string() + "' " + args +
                            " --pref seen=1 > /dev/null 2> '" + (dir_ / "err").string() + "'";
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  };
  // The mask keeps the read, write and execute bits and drops the set-id and sticky ones, so the
  // result can be compared with owner_all, which is 0700.
  const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };

  // A data folder named on the command line, made here with a folder above it.
  const fs::path named = dir_ / "new" / "data";
  ASSERT_EQ(polyx("", "--data-dir '" + named.string() + "'"), 0) << Slurp(dir_ / "err");
  EXPECT_TRUE(fs::exists(named / "prefs.txt"));
  EXPECT_EQ(mode(named), fs::perms::owner_all);
  // The folder above was made on the way to the named one and must be just as closed to others.
  EXPECT_EQ(mode(dir_ / "new"), fs::perms::owner_all);

  // A data home that is set but empty counts as unset: the folder goes under ~/.local/share.
  const fs::path home = dir_ / "home";
  fs::create_directories(home);
  // Nothing follows the equals sign, so XDG_DATA_HOME is set to an empty value. HOME points into
  // the scratch folder, which keeps the test away from the real user's data.
  ASSERT_EQ(polyx("HOME='" + home.string() + "' XDG_DATA_HOME=", ""), 0) << Slurp(dir_ / "err");
  EXPECT_TRUE(fs::exists(home / ".local/share/Polyx/Polyx/prefs.txt"));
  EXPECT_EQ(mode(home / ".local/share/Polyx/Polyx"), fs::perms::owner_all);
}

TEST_F(Runner, PrefOptionIsStoredAndQuitFlushesIt) {
  RunResult r = Run("dump\nquit\n", "--pref soundON=0 --pref material=2");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.dumps().at(0)["prefs"]["soundON"], 0);
  EXPECT_EQ(r.dumps().at(0)["prefs"]["material"], 2);
  // A second run on the same data folder finds them.
  r = Run("dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // This run has no --pref option, so the 2 can only come from what the first run wrote to the
  // data folder.
  EXPECT_EQ(r.dumps().at(0)["prefs"]["material"], 2);
}

TEST_F(Runner, PressTypeAndDumpWidgets) {
  // The failing press comes last on purpose: both dumps are printed by then and can still be
  // checked, although the run as a whole fails.
  const RunResult r = Run("dump\npress OnSoundToggle\ntype OnEditLevel 42\ndump\npress OnHidden\n", "", Fixture());
  ASSERT_NE(r.code, 0);  // the last line presses a button on an inactive panel
  EXPECT_NE(r.err.find("scenario line 5"), std::string::npos) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["toggles"]["soundToggle"], true);
  // The press turned the toggle from on to off between the two dumps.
  EXPECT_EQ(d[1]["toggles"]["soundToggle"], false);
  EXPECT_EQ(d[0]["texts"]["levelField"], "1");
  EXPECT_EQ(d[1]["texts"]["levelField"], "42");
  // The dump gives the text as stored, with its size markup left in.
  EXPECT_EQ(d[0]["texts"]["title"], "<size=40>Polyx</size>");
  // Buttons on an inactive panel are left out of the dump, in line with press refusing to reach
  // them.
  EXPECT_FALSE(d[0]["buttons"].contains("hiddenButton"));
  const auto& active = d[0]["active"];
  EXPECT_NE(std::find(active.begin(), active.end(), "soundToggle"), active.end());
  EXPECT_EQ(std::find(active.begin(), active.end(), "hiddenPanel"), active.end());
  EXPECT_EQ(d[0]["audio"]["beep"]["playing"], false);
  // 0.5 has an exact binary form, so a plain comparison will do.
  EXPECT_EQ(d[0]["audio"]["beep"]["volume"], 0.5);
}

TEST_F(Runner, ScenarioFromStandardInput) {
  // The doubled backslashes leave \n for printf to turn into line breaks. The lone dash makes the
  // program read its script from the pipe.
  const std::string cmd = std::string("printf 'frames 3\\ndump\\n' | '") + POLYX_BINARY + "' --headless --data-dir '" +
                          (dir_ / "data").string() + "' --scenario - > '" + (dir_ / "out").string() + "'";
  // A pipeline ends with the status of its last command, so 0 here means that the program itself
  // succeeded.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(Slurp(dir_ / "out").find("\"frame\":3"), std::string::npos);
}

}  // namespace
