#pragma once
// Runs build/polyx headless on a scenario from the first frame of start-up, with the fixture
// levels of tests/gameplay/levels, in one data folder that lives as long as the test: a second run
// in the same test is the same player starting the game again.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace polyx::test {

struct MenuRun {
  int code = -1;    ///< exit code of the game
  std::string out;  ///< stdout: one dump a line
  std::string err;  ///< stderr: runner and log messages
  /// Every dump line, in order.
  std::vector<nlohmann::json> dumps() const;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs the script with `args` added to the command line (e.g. "--pref showtutor=0"). The data
  /// folder is kept from earlier runs of this test.
  MenuRun Play(const std::string& script, const std::string& args = "", unsigned seed = 5);
  /// Writes a score file into the data folder with these best scores for levels 1, 2, ...
  void WriteBestScores(const std::vector<int>& bestByLevel);
  /// The bytes of a file of the data folder (empty when missing).
  std::string ReadData(const std::string& name) const;
  bool DataExists(const std::string& name) const;

  std::filesystem::path dir_;   ///< per-test scratch folder
  std::filesystem::path data_;  ///< the game's data folder, inside dir_
};

/// Whether `name` is in the dump's list of active objects.
bool IsActive(const nlohmann::json& dump, const std::string& name);
/// Whether `sound` was started since the dump before this one.
bool Sounded(const nlohmann::json& dump, const std::string& sound);

}  // namespace polyx::test
