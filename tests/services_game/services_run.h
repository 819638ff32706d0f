#pragma once
// Runs build/polyx headless on a scenario with the fixture levels of tests/services_game/levels,
// its own service settings (short, round delays; the reward amount chosen per test) and a fixed
// seed, in one data folder that lives as long as the test.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace polyx::test {

struct ServicesRun {
  int code = -1;    ///< exit code of the game
  std::string out;  ///< stdout: one dump a line
  std::string err;  ///< stderr: runner and log messages
  /// Every dump line, in order.
  std::vector<nlohmann::json> dumps() const;
};

/// How the local networks behave in a run.
struct NetworkSetup {
  double rewardAmount = 1.0;  ///< what a watched video earns
  std::string args;           ///< more command-line options ("--ads-offline", "--social-offline")
};

class ServicesGameTest : public ::testing::Test {
 protected:
  /// The local video plays this long before closing earns the reward; loads take kLoadSeconds.
  static constexpr double kVideoSeconds = 5.0;
  static constexpr double kLoadSeconds = 1.0;

  void SetUp() override;
  void TearDown() override;

  /// Runs the script; the data folder is kept from earlier runs of this test.
  ServicesRun Run(const std::string& script, const NetworkSetup& net = {});
  /// The active shapes at the end of `script`, in the order of the dump. The run repeats itself
  /// exactly, so a later run that begins with `script` and a dump has the same shapes there.
  std::vector<std::string> ActiveShapes(const std::string& script, const NetworkSetup& net = {});
  /// Writes a score file into the data folder with these best scores for levels 1, 2, ...
  void WriteBestScores(const std::vector<int>& bestByLevel);

  std::filesystem::path dir_;   ///< per-test scratch folder
  std::filesystem::path data_;  ///< the game's data folder, inside dir_
};

/// Whether `name` is in the dump's list of active objects.
bool IsActive(const nlohmann::json& dump, const std::string& name);
/// The notice's text, or "" when no notice shows.
std::string NoticeText(const nlohmann::json& dump);
/// The notice's colour as 8-bit channels, or empty when no notice shows.
std::vector<int> NoticeColour(const nlohmann::json& dump);

}  // namespace polyx::test
