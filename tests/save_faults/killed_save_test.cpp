// A save killed at any moment — while the new bytes are written, between the write and the
// rename, or during the rename — leaves each save file loading as its old records or its new
// ones, never as anything else, and never as a file the loader would set aside.
#include "progress/save_files.h"
#include "progress/temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace polyx {
namespace {

using test::TempFolder;

std::vector<ScoreData> Scores(int base) {
  std::vector<ScoreData> s(8192);
  for (size_t i = 0; i < s.size(); ++i) s[i].world_record = base + static_cast<int>(i % 997);
  return s;
}

std::vector<AchData> Counters(int base) {
  std::vector<AchData> a(6);
  for (size_t i = 0; i < a.size(); ++i) a[i].collected = base + static_cast<int>(i);
  return a;
}

std::vector<int> Values(const std::vector<ScoreData>& records) {
  std::vector<int> v;
  for (const ScoreData& r : records) v.push_back(r.world_record);
  return v;
}

std::vector<int> Values(const std::vector<AchData>& records) {
  std::vector<int> v;
  for (const AchData& r : records) v.push_back(r.collected);
  return v;
}

/// Saves the two record sets in turn, both files each time, until killed.
[[noreturn]] void SaveForever(const std::string& folder) {
  const std::vector<ScoreData> scores[2] = {Scores(100), Scores(5000)};
  const std::vector<AchData> counters[2] = {Counters(1), Counters(700)};
  for (unsigned n = 0;; ++n) {
    SaveScoreFile(folder, scores[n % 2]);
    SaveAchFile(folder, counters[n % 2]);
  }
}

TEST(KilledSave, EveryKillLeavesTheOldOrTheNewRecords) {
  TempFolder folder;
  // Both files exist before the first kill: a kill can then only ever find old or new records.
  ASSERT_TRUE(SaveScoreFile(folder.path(), Scores(100)).ok);
  ASSERT_TRUE(SaveAchFile(folder.path(), Counters(1)).ok);
  const std::vector<int> scoreSets[2] = {Values(Scores(100)), Values(Scores(5000))};
  const std::vector<int> counterSets[2] = {Values(Counters(1)), Values(Counters(700))};

  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int> delayUs(0, 6000);
  int killsWithATemporaryFileLeft = 0;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(folder.path());
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself at kill " << kill;

    const SaveFileLoad<ScoreData> scores = LoadScoreFile(folder.path());
    ASSERT_EQ(scores.status, SaveFileStatus::kLoaded) << "kill " << kill << ": " << scores.reason;
    const std::vector<int> s = Values(scores.records);
    ASSERT_TRUE(s == scoreSets[0] || s == scoreSets[1]) << "kill " << kill << ": the score file holds other records";
    const SaveFileLoad<AchData> counters = LoadAchFile(folder.path());
    ASSERT_EQ(counters.status, SaveFileStatus::kLoaded) << "kill " << kill << ": " << counters.reason;
    const std::vector<int> c = Values(counters.records);
    ASSERT_TRUE(c == counterSets[0] || c == counterSets[1]) << "kill " << kill << ": the counter file holds other records";

    // What a kill may leave beside the files is a temporary file, never a set-aside one. They are
    // removed here so that 200 kills do not fill the folder.
    bool leftTemporary = false;
    for (const std::string& name : folder.List()) {
      if (name == "sound.dat" || name == "audio.dat") continue;
      ASSERT_TRUE(name.rfind("sound.dat.tmp.", 0) == 0 || name.rfind("audio.dat.tmp.", 0) == 0)
          << "kill " << kill << " left " << name;
      leftTemporary = true;
      std::filesystem::remove(folder / ("/" + name));
    }
    if (leftTemporary) ++killsWithATemporaryFileLeft;
  }
  // The kills must have landed inside saves, or this test proves nothing.
  EXPECT_GT(killsWithATemporaryFileLeft, 0);
}

}  // namespace
}  // namespace polyx
