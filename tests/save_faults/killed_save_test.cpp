// A save killed at any moment — while the new bytes are written, between the write and the
// rename, or during the rename — leaves each save file loading as its old records or its new
// ones, never as anything else, and never as a file the loader would set aside; the next load
// removes the temporary file the killed save left.
#include "progress/save_files.h"
#include "progress/temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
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

/// Saves the two record sets in turn, both files each time, until killed. Once the first round
/// is done, writes how long it took (in nanoseconds) to `ready`: from then on the child is inside
/// its save loop, and the parent knows how long a round lasts on this machine, now.
[[noreturn]] void SaveForever(const std::string& folder, int ready) {
  const std::vector<ScoreData> scores[2] = {Scores(100), Scores(5000)};
  const std::vector<AchData> counters[2] = {Counters(1), Counters(700)};
  const auto start = std::chrono::steady_clock::now();
  for (unsigned n = 0;; ++n) {
    SaveScoreFile(folder, scores[n % 2]);
    SaveAchFile(folder, counters[n % 2]);
    if (n == 0) {
      const std::int64_t roundNs =
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
      if (::write(ready, &roundNs, sizeof roundNs) != sizeof roundNs) ::_exit(3);
      ::close(ready);
    }
  }
}

/// Starts a saving child and returns once it is inside its save loop, with the length of its
/// first round. A child that ends before that fails the test.
pid_t StartSaving(const std::string& folder, std::int64_t& roundNs) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  EXPECT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    SaveForever(folder, pipeFds[1]);
  }
  ::close(pipeFds[1]);
  ssize_t got = 0;
  do {
    got = ::read(pipeFds[0], &roundNs, sizeof roundNs);
  } while (got < 0 && errno == EINTR);
  ::close(pipeFds[0]);
  EXPECT_EQ(got, static_cast<ssize_t>(sizeof roundNs)) << "the saving child ended before its first round";
  return child;
}

TEST(KilledSave, EveryKillLeavesTheOldOrTheNewRecords) {
  TempFolder folder;
  // Both files exist before the first kill: a kill can then only ever find old or new records.
  ASSERT_TRUE(SaveScoreFile(folder.path(), Scores(100)).ok);
  ASSERT_TRUE(SaveAchFile(folder.path(), Counters(1)).ok);
  const std::vector<int> scoreSets[2] = {Values(Scores(100)), Values(Scores(5000))};
  const std::vector<int> counterSets[2] = {Values(Counters(1)), Values(Counters(700))};

  // At least this many kills, and on until this many of them have landed inside a save (left a
  // temporary file): where a kill lands is chance, so the count is reached, not hoped for.
  constexpr int kMinKills = 200;
  constexpr int kMinKillsInsideASave = 20;
  constexpr int kMaxKills = 5000;
  std::mt19937 rng(20261223);
  int kills = 0;
  int killsWithATemporaryFileLeft = 0;
  while (kills < kMinKills || killsWithATemporaryFileLeft < kMinKillsInsideASave) {
    ASSERT_LT(kills, kMaxKills) << "only " << killsWithATemporaryFileLeft << " of " << kills
                                << " kills landed inside a save";
    const int kill = kills++;
    std::int64_t roundNs = 0;
    const pid_t child = StartSaving(folder.path(), roundNs);
    ASSERT_GT(child, 0);
    // The child is in its loop: a kill any time within the next two rounds lands somewhere in a
    // save of one file or the other, whatever the machine's load makes a round last.
    std::uniform_int_distribution<std::int64_t> delayNs(0, 2 * std::max<std::int64_t>(roundNs, 1));
    std::this_thread::sleep_for(std::chrono::nanoseconds(delayNs(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself at kill " << kill;

    // What a kill may leave beside the files is a temporary file, never a set-aside one.
    bool leftTemporary = false;
    for (const std::string& name : folder.List()) {
      if (name == "sound.dat" || name == "audio.dat") continue;
      ASSERT_TRUE(name.rfind("sound.dat.tmp.", 0) == 0 || name.rfind("audio.dat.tmp.", 0) == 0)
          << "kill " << kill << " left " << name;
      leftTemporary = true;
    }

    const SaveFileLoad<ScoreData> scores = LoadScoreFile(folder.path());
    ASSERT_EQ(scores.status, SaveFileStatus::kLoaded) << "kill " << kill << ": " << scores.reason;
    const std::vector<int> s = Values(scores.records);
    ASSERT_TRUE(s == scoreSets[0] || s == scoreSets[1]) << "kill " << kill << ": the score file holds other records";
    const SaveFileLoad<AchData> counters = LoadAchFile(folder.path());
    ASSERT_EQ(counters.status, SaveFileStatus::kLoaded) << "kill " << kill << ": " << counters.reason;
    const std::vector<int> c = Values(counters.records);
    ASSERT_TRUE(c == counterSets[0] || c == counterSets[1]) << "kill " << kill << ": the counter file holds other records";
    // Loading clears away what the killed save left, so kills never pile files up.
    ASSERT_EQ(folder.List(), (std::vector<std::string>{"audio.dat", "sound.dat"}))
        << "kill " << kill << ": the load left the killed save's temporary file";
    if (leftTemporary) ++killsWithATemporaryFileLeft;
  }
  RecordProperty("kills", kills);
  RecordProperty("killsInsideASave", killsWithATemporaryFileLeft);
}

}  // namespace
}  // namespace polyx
