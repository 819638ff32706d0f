// What a save costs: the score file of 8192 records is rewritten whole at every new best score,
// including the syncs that make it survive a crash. Also the parts: encoding alone, and loading.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "progress/save_files.h"
#include "progress/save_format.h"

namespace {

/// A fresh folder under the system temp folder, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "polyx-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;  ///< empty if the folder could not be made
};

std::vector<polyx::ScoreData> PlayedScores() {
  std::vector<polyx::ScoreData> scores(8192);
  for (int level = 0; level < 320; ++level) scores[level].world_record = 100 + 37 * level;
  return scores;
}

void BM_SaveScoreFile(benchmark::State& state) {
  const BenchFolder folder;
  if (folder.path().empty()) {
    state.SkipWithError("no temp folder");
    return;
  }
  const std::vector<polyx::ScoreData> scores = PlayedScores();
  for (auto _ : state) {
    const polyx::FileResult result = polyx::SaveScoreFile(folder.path(), scores);
    if (!result.ok) {
      state.SkipWithError(result.error.c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(polyx::EncodedRecordArraySize(polyx::kScoreRecordLayout, scores.size())));
}
BENCHMARK(BM_SaveScoreFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeScoreRecords(benchmark::State& state) {
  const std::vector<polyx::ScoreData> scores = PlayedScores();
  for (auto _ : state) {
    benchmark::DoNotOptimize(polyx::EncodeScoreRecords(scores));
  }
}
BENCHMARK(BM_EncodeScoreRecords)->Unit(benchmark::kMicrosecond);

void BM_LoadScoreFile(benchmark::State& state) {
  const BenchFolder folder;
  if (folder.path().empty() || !polyx::SaveScoreFile(folder.path(), PlayedScores()).ok) {
    state.SkipWithError("cannot write the score file");
    return;
  }
  for (auto _ : state) {
    const polyx::SaveFileLoad<polyx::ScoreData> loaded = polyx::LoadScoreFile(folder.path());
    if (loaded.status != polyx::SaveFileStatus::kLoaded) {
      state.SkipWithError(loaded.reason.c_str());
      break;
    }
    benchmark::DoNotOptimize(loaded.records.data());
  }
}
BENCHMARK(BM_LoadScoreFile)->Unit(benchmark::kMicrosecond);

}  // namespace
