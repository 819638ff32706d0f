// Loading and saving the two save files in the data folder: what the game sees for a missing,
// a sound and a bad file, and that no failure costs the player a saved file.

#include "progress/save_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "failing_storage.h"
#include "progress/save_format.h"
#include "temp_folder.h"

namespace polyx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

std::vector<ScoreData> SomeScores() {
  // The marked indexes include both ends of the list, 0 and 8191, and 319, the last record of the
  // smallest score file that is accepted (320 records). The values include the largest int and a
  // negative number, so neither clamping nor a lost sign would go unseen.
  std::vector<ScoreData> scores(8192);
  scores[0].world_record = 250;
  scores[1].world_record = INT_MAX;
  scores[2].world_record = -40;
  scores[319].world_record = 7;
  scores[8191].world_record = 1;
  return scores;
}

// Reduces the records to their one number each, in file order, so that two lists compare with
// EXPECT_EQ and a mismatch prints plain numbers.
std::vector<std::int32_t> Values(const std::vector<ScoreData>& records) {
  std::vector<std::int32_t> values;
  for (const ScoreData& record : records) values.push_back(record.world_record);
  return values;
}

std::vector<std::int32_t> Values(const std::vector<AchData>& records) {
  std::vector<std::int32_t> values;
  for (const AchData& record : records) values.push_back(record.collected);
  return values;
}

TEST(SaveFiles, MissingFilesLoadAsMissingAndCreateNothing) {
  TempFolder folder;
  // The second folder does not exist at all. Loading from it must give the same answer as an empty
  // folder, and the listing at the end shows that loading did not create it.
  for (const std::string& data_folder : {folder.path(), folder / "/not-made-yet"}) {
    const SaveFileLoad<ScoreData> scores = LoadScoreFile(data_folder);
    const SaveFileLoad<AchData> counters = LoadAchFile(data_folder);
    EXPECT_EQ(scores.status, SaveFileStatus::kMissing);
    EXPECT_EQ(counters.status, SaveFileStatus::kMissing);
    EXPECT_TRUE(scores.records.empty());
    EXPECT_TRUE(counters.reason.empty());
  }
  EXPECT_TRUE(folder.List().empty());
}

TEST(SaveFiles, BothFilesRoundTripUnderTheirOwnNames) {
  TempFolder folder;
  const std::vector<ScoreData> scores = SomeScores();
  // The counter file takes exactly six records, so the extremes INT_MIN and INT_MAX share the list
  // with ordinary values.
  const std::vector<AchData> counters{{0}, {-1}, {INT_MAX}, {3}, {INT_MIN}, {7}};
  ASSERT_TRUE(SaveScoreFile(folder.path(), scores).ok);
  ASSERT_TRUE(SaveAchFile(folder.path(), counters).ok);
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"audio.dat", "sound.dat"}));

  // The best scores are in "sound.dat", the counters in "audio.dat".
  EXPECT_TRUE(DecodeRecordArray(kScoreRecordLayout, ReadBytes(folder / "/sound.dat")).ok());
  // Decoding the raw files by name is needed because the round trip alone cannot see swapped
  // names: if saving and loading both exchanged the two files, the values would still come back
  // right.
  EXPECT_TRUE(DecodeRecordArray(kAchRecordLayout, ReadBytes(folder / "/audio.dat")).ok());

  const SaveFileLoad<ScoreData> loaded_scores = LoadScoreFile(folder.path());
  const SaveFileLoad<AchData> loaded_counters = LoadAchFile(folder.path());
  ASSERT_EQ(loaded_scores.status, SaveFileStatus::kLoaded) << loaded_scores.reason;
  ASSERT_EQ(loaded_counters.status, SaveFileStatus::kLoaded) << loaded_counters.reason;
  EXPECT_EQ(Values(loaded_scores.records), Values(scores));
  EXPECT_EQ(Values(loaded_counters.records), Values(counters));
}

TEST(SaveFiles, AFileWithMoreScoreRecordsThanTheGameKeepsThemAll) {
  TempFolder folder;
  // 9000 is more than the 8192 records the other tests save. Only the lower bound of 320 is
  // enforced for scores, so the extra records must neither be refused nor cut off, and the last
  // one carries a value to prove it.
  std::vector<ScoreData> scores(9000);
  scores[8999].world_record = 12;
  ASSERT_TRUE(SaveScoreFile(folder.path(), scores).ok);
  const SaveFileLoad<ScoreData> loaded = LoadScoreFile(folder.path());
  ASSERT_EQ(loaded.status, SaveFileStatus::kLoaded);
  EXPECT_EQ(loaded.records.size(), 9000u);
  EXPECT_EQ(loaded.records[8999].world_record, 12);
}

struct BadFile {
  const char* name;
  // Starts with a slash because it is appended directly to the folder's path. It also selects
  // which loader and which saver the test calls.
  const char* file;  ///< "/sound.dat" or "/audio.dat"
  Bytes bytes;
  const char* cause;  ///< a piece of the expected reason
};

// Two kinds of bad file: bytes that do not decode as the expected records, and sound streams with
// a record count the game cannot use (100 scores, 5 or 7 counters). The second kind is built with
// the encoders directly, since the save functions refuse such counts. The cut at 100000 bytes
// needs 8192 score records to encode to more than that.
std::vector<BadFile> BadFiles() {
  const Bytes scores = EncodeScoreRecords(SomeScores());
  const Bytes counters = EncodeAchRecords(std::vector<AchData>(6));
  return {
      {"empty score file", "/sound.dat", {}, "empty"},
      {"score file cut short", "/sound.dat", Bytes(scores.begin(), scores.begin() + 100000), "cut short"},
      {"counters in the score file", "/sound.dat", counters, "collection counters"},
      {"too few levels", "/sound.dat", EncodeScoreRecords(std::vector<ScoreData>(100)), "at least 320"},
      {"text in the counter file", "/audio.dat", Bytes{'{', '}', '\n'}, "not a save file"},
      {"scores in the counter file", "/audio.dat", scores, "best scores"},
      {"five counters", "/audio.dat", EncodeAchRecords(std::vector<AchData>(5)), "exactly 6"},
      {"seven counters", "/audio.dat", EncodeAchRecords(std::vector<AchData>(7)), "exactly 6"},
  };
}

/// Either file's load, without its records' type.
struct AnyLoad {
  // These fields match SaveFileLoad in meaning, with the record list replaced by its length, so
  // one test body can check both files.
  SaveFileStatus status;
  std::size_t record_count;
  std::string reason;
  std::string moved_to;
};

// Picks the loader by file name. Anything other than "/sound.dat" is loaded as the counter file,
// so a new kind of file needs its own branch here.
AnyLoad Load(const std::string& folder, const std::string& file) {
  if (file == "/sound.dat") {
    const SaveFileLoad<ScoreData> loaded = LoadScoreFile(folder);
    return {loaded.status, loaded.records.size(), loaded.reason, loaded.moved_to};
  }
  const SaveFileLoad<AchData> loaded = LoadAchFile(folder);
  return {loaded.status, loaded.records.size(), loaded.reason, loaded.moved_to};
}

TEST(SaveFiles, UnreadableFileIsKeptAsBadAndSurvivesTheNextSave) {
  for (const BadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.name);
    // A new folder for each case, so that the bad file always gets the plain ".bad" name and no
    // earlier case can push it to a numbered one.
    TempFolder folder;
    const std::string path = folder / bad.file;
    WriteBytes(path, bad.bytes);

    const AnyLoad loaded = Load(folder.path(), bad.file);
    EXPECT_EQ(loaded.status, SaveFileStatus::kUnreadable);
    EXPECT_EQ(loaded.record_count, 0u);
    // The reason has three parts, checked one by one: which file is bad, why, and where its bytes
    // were kept.
    EXPECT_NE(loaded.reason.find(path + " is unreadable"), std::string::npos) << loaded.reason;
    EXPECT_NE(loaded.reason.find(bad.cause), std::string::npos) << loaded.reason;
    EXPECT_NE(loaded.reason.find("kept as " + path + ".bad"), std::string::npos) << loaded.reason;
    EXPECT_EQ(loaded.moved_to, path + ".bad");
    // The file is moved, not copied: its old name is free again, and the bytes under the new name
    // are the same as before.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadBytes(path + ".bad"), bad.bytes);

    // The game starts clean and saves: the bad bytes are still there beside the new file.
    const FileResult saved = std::string(bad.file) == "/sound.dat"
                                 ? SaveScoreFile(folder.path(), std::vector<ScoreData>(8192))
                                 : SaveAchFile(folder.path(), std::vector<AchData>(6));
    EXPECT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(ReadBytes(path + ".bad"), bad.bytes);
    // A second load must find the newly saved file and not be troubled by the ".bad" one beside
    // it.
    EXPECT_EQ(Load(folder.path(), bad.file).status, SaveFileStatus::kLoaded);
  }
}

TEST(SaveFiles, ASecondBadFileDoesNotReplaceTheFirst) {
  TempFolder folder;
  // The two bad files differ in length and content, so the final reads show that the first one
  // kept its name and its bytes while the second took the next free number.
  WriteBytes(folder / "/audio.dat", Bytes{1, 2, 3});
  EXPECT_EQ(LoadAchFile(folder.path()).moved_to, folder / "/audio.dat.bad");
  WriteBytes(folder / "/audio.dat", Bytes{4, 5});
  EXPECT_EQ(LoadAchFile(folder.path()).moved_to, folder / "/audio.dat.bad.1");
  EXPECT_EQ(ReadBytes(folder / "/audio.dat.bad"), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadBytes(folder / "/audio.dat.bad.1"), (Bytes{4, 5}));
}

TEST(SaveFiles, AFolderInThePlaceOfTheFileIsUnreadableAndLeftAlone) {
  TempFolder folder;
  // Unlike a bad file, a folder is not moved aside: moved_to stays empty and the folder keeps its
  // place.
  std::filesystem::create_directory(folder / "/sound.dat");
  const SaveFileLoad<ScoreData> loaded = LoadScoreFile(folder.path());
  EXPECT_EQ(loaded.status, SaveFileStatus::kUnreadable);
  EXPECT_NE(loaded.reason.find("not a regular file"), std::string::npos) << loaded.reason;
  EXPECT_TRUE(loaded.moved_to.empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "/sound.dat"));
  // Saving has to fail too, because a regular file cannot be renamed over a directory.
  EXPECT_FALSE(SaveScoreFile(folder.path(), SomeScores()).ok);
}

// A crash after the new bytes were written but before they replaced the file leaves a temporary
// file beside it; the old file must still load, and the next save must go through.
TEST(SaveFiles, CrashBeforeTheRenameLeavesTheOldFileLoadable) {
  TempFolder folder;
  ASSERT_TRUE(SaveScoreFile(folder.path(), SomeScores()).ok);
  std::vector<ScoreData> newer = SomeScores();
  newer[3].world_record = 999;
  const Bytes new_bytes = EncodeScoreRecords(newer);
  // Only the first 5000 bytes are written, so a loader that picked up this file by mistake could
  // not return the old scores. The name has the target.tmp.process.number form used in the
  // clean-up test below. Whether a process 4242 is running differs from machine to machine, so
  // this test does not check if the leftover is still there after loading.
  WriteBytes(folder / "/sound.dat.tmp.4242.0", Bytes(new_bytes.begin(), new_bytes.begin() + 5000));

  const SaveFileLoad<ScoreData> after_crash = LoadScoreFile(folder.path());
  ASSERT_EQ(after_crash.status, SaveFileStatus::kLoaded) << after_crash.reason;
  EXPECT_EQ(Values(after_crash.records), Values(SomeScores()));

  // Saving must succeed whether or not the leftover is still in the folder.
  ASSERT_TRUE(SaveScoreFile(folder.path(), newer).ok);
  EXPECT_EQ(LoadScoreFile(folder.path()).records[3].world_record, 999);
}

TEST(SaveFiles, FailedWriteReportsFailureAndKeepsTheOldFile) {
  TempFolder folder;
  ASSERT_TRUE(SaveScoreFile(folder.path(), SomeScores()).ok);
  // Each new record holds 5, which differs from SomeScores() throughout, so a partly replaced file
  // would show up in the comparison of values.
  std::vector<ScoreData> newer(8192, ScoreData{5});
  FileResult result;
  {
    // 64 KiB is less than a file of 8192 score records takes (the cut-short case above relies on
    // more than 100000 bytes), so the write starts and then fails. The old file was saved before
    // the limit began.
    const test::FileSizeLimit disk_full_after(64 * 1024);
    result = SaveScoreFile(folder.path(), newer);
  }
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("sound.dat"), std::string::npos) << result.error;
  const SaveFileLoad<ScoreData> loaded = LoadScoreFile(folder.path());
  ASSERT_EQ(loaded.status, SaveFileStatus::kLoaded) << loaded.reason;
  EXPECT_EQ(Values(loaded.records), Values(SomeScores()));
  // The list holds the one name only, so the failed save also removed its temporary file.
  EXPECT_EQ(folder.List(), std::vector<std::string>{"sound.dat"});
}

TEST(SaveFiles, UnwritableFolderReportsFailureAndKeepsTheOldFile) {
  TempFolder folder;
  const std::vector<AchData> old_counters{{1}, {2}, {3}, {4}, {5}, {6}};
  ASSERT_TRUE(SaveAchFile(folder.path(), old_counters).ok);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const int outcome = test::RunUnprivileged([&] {
    const FileResult result = SaveAchFile(folder.path(), std::vector<AchData>(6, AchData{9}));
    // The child reports through its exit code, as its own expectations would be lost: 0 is the
    // wanted outcome, a failed save with an error text.
    return result.ok ? 1 : result.error.empty() ? 2 : 0;
  });
  // Root is not held back by folder permissions, so without a way to give it up the test would
  // prove nothing and is skipped.
  if (outcome == test::kCouldNotDropRoot) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(outcome, 0) << "1: the save succeeded, 2: no error text";
  const SaveFileLoad<AchData> loaded = LoadAchFile(folder.path());
  ASSERT_EQ(loaded.status, SaveFileStatus::kLoaded) << loaded.reason;
  EXPECT_EQ(Values(loaded.records), Values(old_counters));
}

TEST(SaveFiles, SavesThatTheLoaderWouldRejectAreRefused) {
  TempFolder folder;
  // 319 scores is one short of the minimum and 5 counters is one short of the exact number, so
  // both sit right at the edge of what is refused.
  const FileResult few_scores = SaveScoreFile(folder.path(), std::vector<ScoreData>(319));
  const FileResult few_counters = SaveAchFile(folder.path(), std::vector<AchData>(5));
  // An empty folder joined with "/audio.dat" would name a file in the root of the file system,
  // which is why the test also looks there below.
  const FileResult no_folder = SaveAchFile("", std::vector<AchData>(6));
  EXPECT_FALSE(few_scores.ok);
  EXPECT_NE(few_scores.error.find("at least 320"), std::string::npos) << few_scores.error;
  EXPECT_FALSE(few_counters.ok);
  EXPECT_NE(few_counters.error.find("exactly 6"), std::string::npos) << few_counters.error;
  EXPECT_FALSE(no_folder.ok);
  EXPECT_TRUE(folder.List().empty());
  EXPECT_FALSE(std::filesystem::exists("/audio.dat"));
  // An empty folder name is reported as unreadable, not as missing, so it cannot be mistaken for a
  // first start without save files.
  EXPECT_EQ(LoadAchFile("").status, SaveFileStatus::kUnreadable);
}

/// A process id that no process has any more: a child's, once it has ended and been waited for.
pid_t EndedProcessId() {
  const pid_t child = ::fork();
  // The child leaves through _exit so that it does not run the parent's exit handlers or flush its
  // copy of buffered output. The parent must then wait for it, because an ended child keeps its
  // process id until it is waited for.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(SaveFiles, LoadingRemovesWhatKilledSavesLeftAndNothingElse) {
  TempFolder folder;
  const std::string dead = std::to_string(EndedProcessId());
  // This process stands for a writer that is still at work: its id is certain to be in use while
  // the test runs.
  const std::string alive = std::to_string(::getpid());
  // Both real files are saved before the leftovers are planted, so these saves cannot touch them,
  // and both loads below have a sound file to return.
  ASSERT_TRUE(SaveAchFile(folder.path(), std::vector<AchData>(6)).ok);
  ASSERT_TRUE(SaveScoreFile(folder.path(), std::vector<ScoreData>(8192)).ok);
  const Bytes half{1, 2, 3};
  // Left by killed saves of this game: these go.
  const std::vector<std::string> abandoned = {"sound.dat.tmp." + dead + ".0", "sound.dat.tmp." + dead + ".17",
                                              "audio.dat.tmp." + dead + ".3"};
  // Not ours, or perhaps still being written: these stay as they are.
  const std::vector<std::string> others = {
      "sound.dat.tmp." + alive + ".0",  // its writer still runs
      "sound.dat.tmp." + dead,          "sound.dat.tmp." + dead + ".1x", "sound.dat.tmp.x" + dead + ".1",
      "sound.dat.tmp." + dead + ".",    "sound.dat.tmpx" + dead + ".1",  "sound.dat.bad",
      "prefs.txt.tmp." + dead + ".0",   "notes.tmp." + dead + ".0",      "Sound.dat.tmp." + dead + ".0"};
  for (const std::string& name : abandoned) WriteBytes(folder / ("/" + name), half);
  // Apart from the first, which has a living writer, the names each miss the pattern in one place:
  // no number after the process id, a letter after or before the digits, an empty number, "x" in
  // place of a dot, another file's name, or a capital S. A looser match in the clean-up would
  // delete one of them.
  for (const std::string& name : others) WriteBytes(folder / ("/" + name), half);
  // Neither a folder nor a link of the pattern is a temporary file of ours.
  const std::string folderName = "sound.dat.tmp." + dead + ".5";
  // These two names fit the pattern and carry the dead process id, so only the type of the entry
  // can save them from removal. The link points at "sound.dat.bad", whose bytes are checked at the
  // end.
  std::filesystem::create_directory(folder / ("/" + folderName));
  const std::string linkName = "audio.dat.tmp." + dead + ".6";
  std::filesystem::create_symlink(folder / "/sound.dat.bad", folder / ("/" + linkName));

  // Both loads run before the folder is listed, so the test does not settle which of them removes
  // which leftover.
  EXPECT_EQ(LoadScoreFile(folder.path()).status, SaveFileStatus::kLoaded);
  EXPECT_EQ(LoadAchFile(folder.path()).status, SaveFileStatus::kLoaded);

  // Everything but the three abandoned names must remain. The list is sorted because it is
  // compared in order with the folder's listing, and by byte value "Sound.dat" comes before the
  // lower-case names.
  std::vector<std::string> expected = others;
  expected.insert(expected.end(), {"audio.dat", "sound.dat", folderName, linkName});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.List(), expected);
  for (const std::string& name : others) EXPECT_EQ(ReadBytes(folder / ("/" + name)), half) << name;
}

}  // namespace
}  // namespace polyx
