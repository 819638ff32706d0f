/*
 * Plays scenario scripts through the real game binary and turns what it prints into values a test
 * can check. SetUp makes an empty folder, Run writes the settings and script there, starts the
 * game through the shell and collects exit code and both output streams. The data folder outlives
 * each run of a test, so WriteBestScores before Run gives the game its starting scores. The free
 * functions at the end each read one parsed dump.
 */
#include "services_game/services_run.h"

#include "support/run_output.h"

#include "progress/save_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace polyx::test {

namespace fs = std::filesystem;

std::vector<nlohmann::json> ServicesRun::dumps() const { return ParseDumpLines(out); }

void ServicesGameTest::SetUp() {
  // Process id and test name together keep tests running at the same time out of each other's
  // folders.
  dir_ = fs::temp_directory_path() / ("polyx-services-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir_);
  data_ = dir_ / "data";
  fs::create_directories(data_);
}

void ServicesGameTest::TearDown() { fs::remove_all(dir_); }

ServicesRun ServicesGameTest::Run(const std::string& script, const NetworkSetup& net) {
  const fs::path settings = dir_ / "services.json";
  const nlohmann::json s = {
      {"sampleValues", true},
      {"ads",
       {{"appId", "ca-app-pub-1234567890123456~1000000000"},
        {"bannerUnitId", "ca-app-pub-1234567890123456/1000000001"},
        {"rewardedUnitId", "ca-app-pub-1234567890123456/1000000002"},
        {"testDeviceIds", {"0123456789ABCDEF0123456789ABCDE1", "0123456789ABCDEF0123456789ABCDE2",
                           "0123456789ABCDEF0123456789ABCDE3", "0123456789ABCDEF0123456789ABCDE4",
                           "0123456789ABCDEF0123456789ABCDE5"}},
        {"local",
         {{"reachable", true}, {"loadDelaySeconds", kLoadSeconds}, {"videoSeconds", kVideoSeconds},
          {"rewardType", "coins"}, {"rewardAmount", net.rewardAmount}}}}},
      {"social", {{"shareBaseUrl", "https://polyx.example/share/polyx"}, {"local", {{"reachable", true}, {"initDelaySeconds", 0.5}}}}}};
  // The unnamed stream is destroyed at the end of the statement, so the file is closed before the
  // game starts.
  std::ofstream(settings) << s.dump(1);
  const fs::path sc = dir_ / "script.txt";
  std::ofstream(sc) << script;
  const std::string levels = std::string(POLYX_TEST_DATA) + "/services_game/levels";
  // Paths are quoted to survive spaces; net.args is not, so the shell splits it into separate
  // options.
  const std::string cmd = "POLYX_SERVICES_SETTINGS='" + settings.string() + "' '" + POLYX_BINARY +
                          "' --headless --seed 5 --levels '" + levels + "' --data-dir '" + data_.string() + "' " +
                          net.args + " --scenario '" + sc.string() + "' > '" + (dir_ / "out").string() + "' 2> '" +
                          (dir_ / "err").string() + "'";
  const int st = std::system(cmd.c_str());
  ServicesRun r;
  // std::system returns a wait status, not an exit code; -1 stands for a shell that did not exit
  // normally.
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = ReadWholeFile(dir_ / "out");
  r.err = ReadWholeFile(dir_ / "err");
  return r;
}

std::vector<std::string> ServicesGameTest::ActiveShapes(const std::string& script, const NetworkSetup& net) {
  std::vector<std::string> names;
  // A non-empty script must end in a newline, or the added command would join its last line.
  const ServicesRun r = Run(script + "dump\n", net);
  const std::vector<nlohmann::json> d = r.dumps();
  if (r.code != 0 || d.empty()) {
    // ADD_FAILURE, because the ASSERT macros need a function returning void.
    ADD_FAILURE() << "the probe run failed: " << r.err;
    return names;
  }
  for (const auto& shape : d.back()["shapes"])
    if (shape["active"].get<bool>()) names.push_back(shape["name"].get<std::string>());
  return names;
}

void ServicesGameTest::WriteBestScores(const std::vector<int>& bestByLevel) {
  std::vector<ScoreData> records(8192);
  // Index 0 is level 1: {300, 120} gives levels 1 and 2 their scores, the rest keep the default.
  for (size_t i = 0; i < bestByLevel.size(); ++i) records[i].world_record = bestByLevel[i];
  const FileResult r = SaveScoreFile(data_.string(), records);
  ASSERT_TRUE(r.ok) << r.error;
}

bool IsActive(const nlohmann::json& dump, const std::string& name) {
  const auto& a = dump["active"];
  return std::find(a.begin(), a.end(), name) != a.end();
}

std::string NoticeText(const nlohmann::json& dump) {
  const auto& n = dump["notice"];
  return n.is_null() ? std::string() : n["text"].get<std::string>();
}

std::vector<int> NoticeColour(const nlohmann::json& dump) {
  std::vector<int> c;
  const auto& n = dump["notice"];
  if (n.is_null()) return c;
  // Rounds rather than truncates: 0.5 * 255 = 127.5 becomes 128.
  for (const auto& v : n["color"]) c.push_back(static_cast<int>(std::lround(v.get<double>() * 255.0)));
  return c;
}

}  // namespace polyx::test
