#pragma once
// What the scenario tests read back from a run of build/polyx: its output files and the JSON
// lines that `dump` printed.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace polyx::test {

/// The whole file (empty when it cannot be read).
inline std::string ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

/// Every line of `out` that is a dump, parsed, in order.
inline std::vector<nlohmann::json> ParseDumpLines(const std::string& out) {
  std::vector<nlohmann::json> d;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] == '{') d.push_back(nlohmann::json::parse(line));
  return d;
}

}  // namespace polyx::test
