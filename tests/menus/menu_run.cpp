/*
 * Runs the game binary as a child process for the menu tests and hands back what it printed. Play
 * writes the script to a file, starts the binary through the shell and reads the two redirected
 * streams into a MenuRun, whose dumps are parsed on request. SetUp has to create the folders
 * first. Each Play overwrites the script and output of the one before, while data_ carries over.
 */
#include "menus/menu_run.h"

#include "support/run_output.h"

#include "progress/save_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace polyx::test {

namespace fs = std::filesystem;

std::vector<nlohmann::json> MenuRun::dumps() const { return ParseDumpLines(out); }

void MenuTest::SetUp() {
  // Process id and test name keep test processes that run side by side out of each other's
  // folders.
  dir_ = fs::temp_directory_path() / ("polyx-menus-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir_);
  data_ = dir_ / "data";
  fs::create_directories(data_);
}

void MenuTest::TearDown() { fs::remove_all(dir_); }

MenuRun MenuTest::Play(const std::string& script, const std::string& args, unsigned seed) {
  const fs::path s = dir_ / "script.txt";
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // game opens it.
  std::ofstream(s) << script;
  const std::string levels = std::string(POLYX_TEST_DATA) + "/gameplay/levels";
  const std::string cmd = std::string("'") + POLYX_BINARY + "' --headless --seed " + std::to_string(seed) +
                          " --levels '" + levels + "' --data-dir '" + data_.string() + "' " + args + " --scenario '" +
                          s.string() + "' > '" + (dir_ / "out").string() + "' 2> '" + (dir_ / "err").string() + "'";
  const int st = std::system(cmd.c_str());
  MenuRun r;
  // Without a normal exit the code is -1, so a test that asserts 0 stops there.
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = ReadWholeFile(dir_ / "out");
  r.err = ReadWholeFile(dir_ / "err");
  return r;
}

void MenuTest::WriteBestScores(const std::vector<int>& bestByLevel) {
  std::vector<ScoreData> records(8192);
  for (size_t i = 0; i < bestByLevel.size(); ++i) records[i].world_record = bestByLevel[i];
  const FileResult r = SaveScoreFile(data_.string(), records);
  // A fatal assertion in a helper returns only from the helper: the calling test is marked failed
  // but goes on.
  ASSERT_TRUE(r.ok) << r.error;
}

std::string MenuTest::ReadData(const std::string& name) const { return ReadWholeFile(data_ / name); }
bool MenuTest::DataExists(const std::string& name) const { return fs::exists(data_ / name); }

bool IsActive(const nlohmann::json& dump, const std::string& name) {
  const auto& a = dump["active"];
  return std::find(a.begin(), a.end(), name) != a.end();
}

bool Sounded(const nlohmann::json& dump, const std::string& sound) {
  const auto& s = dump["sounds"];
  return std::find(s.begin(), s.end(), sound) != s.end();
}

}  // namespace polyx::test
