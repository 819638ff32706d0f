// Every kept fuzz input (the seed corpora and the inputs that once broke a reader) runs through
// its entry again on each test run, so a fixed fault stays fixed in the ordinary build too.
#include "fuzz_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct KeptInput {
  std::string target;  ///< the folder name: which entry reads it
  fs::path file;
};

const fs::path kFuzzDir = POLYX_FUZZ_DATA;
const char* const kKinds[] = {"corpus", "regressions"};

// How gtest names an input in its output: by its file.
void PrintTo(const KeptInput& in, std::ostream* os) { *os << in.file.lexically_relative(kFuzzDir).string(); }

std::vector<KeptInput> AllKeptInputs() {
  std::vector<KeptInput> out;
  for (const char* kind : kKinds) {
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator(kFuzzDir / kind, ec)) {
      if (!dir.is_directory()) continue;
      for (const auto& f : fs::directory_iterator(dir.path()))
        if (f.is_regular_file()) out.push_back({dir.path().filename().string(), f.path()});
    }
  }
  std::sort(out.begin(), out.end(), [](const KeptInput& a, const KeptInput& b) { return a.file < b.file; });
  return out;
}

std::string TestName(const ::testing::TestParamInfo<KeptInput>& info) {
  std::string name = info.param.file.parent_path().parent_path().filename().string() + "_" + info.param.target + "_" +
                     info.param.file.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class KeptFuzzInput : public ::testing::TestWithParam<KeptInput> {};

TEST_P(KeptFuzzInput, RunsThroughItsEntry) {
  const KeptInput& in = GetParam();
  const polyx::fuzz::Entry entry = polyx::fuzz::EntryNamed(in.target);
  ASSERT_NE(entry, nullptr) << "no fuzz entry reads the folder " << in.target;
  std::ifstream f(in.file, std::ios::binary);
  ASSERT_TRUE(f) << "cannot read " << in.file;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  entry(bytes.data(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Fuzz, KeptFuzzInput, ::testing::ValuesIn(AllKeptInputs()), TestName);

TEST(KeptFuzzInputs, EveryTargetHasSeeds) {
  for (const char* target : {"nrbf_save", "level_file", "prefs", "scene_loader", "scenario"}) {
    const fs::path dir = kFuzzDir / "corpus" / target;
    EXPECT_TRUE(fs::is_directory(dir) && !fs::is_empty(dir)) << "no seeds in " << dir;
  }
}

}  // namespace
