#pragma once
// Runs build/polyx headless on a scenario, with the fixture levels of tests/gameplay/levels and a
// fixed seed, and reads back its dumps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace polyx::test {

struct RunResult {
  int code = -1;    ///< exit code of the game
  std::string out;  ///< stdout: one dump a line
  std::string err;  ///< stderr: runner and log errors
  /// Every dump line, in order.
  std::vector<nlohmann::json> dumps() const;
};

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs the script with the fixture levels and seed `seed`, in a fresh data folder; `args` are
  /// more command-line options ("--size 360x640").
  RunResult Run(const std::string& script, unsigned seed = 5, const std::string& args = "");
  /// Names of the shapes that level `level` places with `seed`, in placement order. The same
  /// seed gives the same names in a later run, since the run repeats itself exactly.
  std::vector<std::string> ShapeNames(int level, unsigned seed = 5);

  std::filesystem::path dir_;  ///< per-test scratch folder
};

}  // namespace polyx::test
