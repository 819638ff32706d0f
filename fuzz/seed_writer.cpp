// fuzz_seed_writer FOLDER: writes the seeds that come from the game's own writers (save files
// from the record encoder, level files from the level writer) into FOLDER/<target>/, so the
// fuzzers start from files the game really writes. Run by hand when the formats change:
//   cmake --build build --target fuzz_seed_writer && build/fuzz/fuzz_seed_writer fuzz/corpus
#include "levels/level_file.h"
#include "progress/save_format.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool Write(const fs::path& file, const void* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::cerr << "fuzz_seed_writer: cannot write " << file << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace polyx;
  if (argc != 2) {
    std::cerr << "usage: fuzz_seed_writer CORPUS_FOLDER\n";
    return 2;
  }
  const fs::path root = argv[1];
  bool ok = true;

  fs::create_directories(root / "nrbf_save");
  const std::vector<std::vector<std::int32_t>> scores = {{}, {0}, {120, 0, 45, 3000, 7}};
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const auto bytes = EncodeRecordArray(kScoreRecordLayout, scores[i]);
    ok &= Write(root / "nrbf_save" / ("scores_" + std::to_string(scores[i].size()) + ".dat"), bytes.data(), bytes.size());
  }
  const std::vector<std::int32_t> counters = {0, 1, 250, 65536, 2147483647, 12};
  const auto ach = EncodeRecordArray(kAchRecordLayout, counters);
  ok &= Write(root / "nrbf_save" / "counters_6.dat", ach.data(), ach.size());

  fs::create_directories(root / "level_file");
  const std::vector<std::vector<LevelShape>> levels = {
      {{0, {0.f, 0.5f, 0.f}}},
      {{0, {-1.5f, 0.5f, 2.f}}, {1, {1.5f, 0.5f, 2.f}}, {2, {0.f, 1.5f, -2.25f}}, {3, {3.f, 0.5f, 0.f}},
       {4, {-3.f, 0.75f, 0.f}}, {5, {0.f, 2.5f, 0.f}}},
      {{2, {1e-7f, -0.f, 123456.789f}}, {2, {-4.f, 0.5f, 1e10f}}, {4, {0.1f, 0.2f, 0.3f}}},
  };
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string text = WriteLevelFile(levels[i]);
    ok &= Write(root / "level_file" / ("written_" + std::to_string(i + 1) + ".txt"), text.data(), text.size());
  }
  return ok ? 0 : 1;
}
