/*
 * Each run writes its script into the test's scratch folder, starts the game through the shell
 * with both output streams sent to files, and reads those files back. ShapeNames goes through Run
 * too, so it replaces the files of the run before.
 */
#include "gameplay/scenario.h"

#include "support/run_output.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace polyx::test {

namespace fs = std::filesystem;

std::vector<nlohmann::json> RunResult::dumps() const { return ParseDumpLines(out); }

void ScenarioTest::SetUp() {
  // The process id keeps test processes running side by side out of each other's folders.
  dir_ = fs::temp_directory_path() / ("polyx-gameplay-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "data");
}

void ScenarioTest::TearDown() { fs::remove_all(dir_); }

RunResult ScenarioTest::Run(const std::string& script, unsigned seed, const std::string& args) {
  // Saves from an earlier run must not reach this one; this run's own stay readable until the
  // next.
  fs::remove_all(dir_ / "data");
  fs::create_directories(dir_ / "data");
  const fs::path s = dir_ / "script.txt";
  // The temporary stream closes with this statement, so the script is on disk before the game
  // starts.
  std::ofstream(s) << script;
  const std::string levels = std::string(POLYX_TEST_DATA) + "/gameplay/levels";
  // Paths are quoted against spaces; args is not, so the shell splits it into separate options.
  const std::string cmd = std::string("'") + POLYX_BINARY + "' --headless --seed " + std::to_string(seed) +
                          " --levels '" + levels + "' --data-dir '" + (dir_ / "data").string() + "' " + args + " --scenario '" +
                          s.string() + "' > '" + (dir_ / "out").string() + "' 2> '" + (dir_ / "err").string() + "'";
  const int st = std::system(cmd.c_str());
  RunResult r;
  // Exit status 3 gives 3; a command that did not exit normally gives -1.
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = ReadWholeFile(dir_ / "out");
  r.err = ReadWholeFile(dir_ / "err");
  return r;
}

std::vector<std::string> ScenarioTest::ShapeNames(int level, unsigned seed) {
  const RunResult r = Run("start " + std::to_string(level) + "\nframes 1\ndump\n", seed);
  std::vector<std::string> names;
  const std::vector<nlohmann::json> d = r.dumps();
  if (r.code != 0 || d.empty()) {
    ADD_FAILURE() << "level " << level << " did not start: " << r.err;
    return names;
  }
  for (const auto& s : d[0]["shapes"]) names.push_back(s["name"].get<std::string>());
  return names;
}

}  // namespace polyx::test
