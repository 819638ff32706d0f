// Writing a file so that a crash or a failure never leaves it half written, and moving a bad
// file out of the way without losing it.

#include "platform/storage/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "failing_storage.h"
#include "temp_folder.h"

namespace polyx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// A single repeated byte value makes the old contents ('o' or 'a') and the new ones ('n' or 'b')
// easy to tell apart, so a mix of both cannot pass a comparison.
Bytes Filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

TEST(AtomicFile, WriteReplacesTheWholeFileAndLeavesNothingElse) {
  TempFolder folder;
  const std::string path = folder / "/prefs.txt";
  // The first write is the longer one on purpose: 10 bytes written over 5000 without dropping the
  // rest would leave 4990 old bytes behind, and the comparison below would catch it.
  ASSERT_TRUE(WriteFileAtomically(path, Filled(5000, 'a')).ok);
  const FileResult second = WriteFileAtomically(path, Filled(10, 'b'));
  EXPECT_TRUE(second.ok) << second.error;
  EXPECT_TRUE(second.error.empty());
  EXPECT_EQ(ReadBytes(path), Filled(10, 'b'));
  EXPECT_EQ(folder.List(), std::vector<std::string>{"prefs.txt"});
}

TEST(AtomicFile, FailedWriteKeepsTheOldFileAndRemovesTheTemporaryOne) {
  TempFolder folder;
  const std::string path = folder / "/prefs.txt";
  WriteBytes(path, Filled(100, 'o'));
  FileResult result;
  {
    // The limit of 1000 bytes lies between the old file's 100 and the new one's 50000, so the
    // write fails part of the way through. The inner block ends the limit before the checks run.
    const test::FileSizeLimit disk_full_after(1000);
    result = WriteFileAtomically(path, Filled(50000, 'n'));
  }
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("cannot write " + path), std::string::npos) << result.error;
  EXPECT_EQ(ReadBytes(path), Filled(100, 'o'));
  EXPECT_EQ(folder.List(), std::vector<std::string>{"prefs.txt"});
}

TEST(AtomicFile, UnwritableFolderFailsAndKeepsTheOldFile) {
  TempFolder folder;
  const std::string path = folder / "/prefs.txt";
  WriteBytes(path, Filled(100, 'o'));
  // Without write permission on the folder, no entry in it can be created, renamed or removed,
  // whatever the mode of the file itself.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const int outcome = test::RunUnprivileged([&] {
    const FileResult result = WriteFileAtomically(path, Filled(10, 'n'));
    // The child is a separate process, so an expectation that failed there would not be counted
    // here. The result travels back as the exit code instead, and 0 means the write failed and its
    // error names the file.
    return result.ok ? 1 : result.error.find(path) == std::string::npos ? 2 : 0;
  });
  if (outcome == test::kCouldNotDropRoot) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(outcome, 0) << "1: the write succeeded, 2: the error does not name the file";
  EXPECT_EQ(ReadBytes(path), Filled(100, 'o'));
  EXPECT_EQ(folder.List(), std::vector<std::string>{"prefs.txt"});
}

TEST(AtomicFile, MissingFolderFails) {
  TempFolder folder;
  const FileResult result = WriteFileAtomically(folder / "/gone/prefs.txt", Filled(10, 'n'));
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("No such file"), std::string::npos) << result.error;
}

TEST(AtomicFile, MoveAsideNeverOverwritesAnEarlierBadFile) {
  TempFolder folder;
  const std::string path = folder / "/sound.dat";
  for (std::uint8_t round = 0; round < 3; ++round) {
    WriteBytes(path, Filled(20 + round, 'x'));
    const MoveAsideResult moved = MoveFileAside(path);
    ASSERT_TRUE(moved.ok) << moved.error;
    // Round 0 gives "prefix.bad", round 1 ".bad.1" and round 2 ".bad.2". The sizes 20, 21 and 22
    // tell the three files apart, so the reads below show which bytes ended up under which name.
    EXPECT_EQ(moved.moved_to, round == 0 ? path + ".bad" : path + ".bad." + std::to_string(round));
  }
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"sound.dat.bad", "sound.dat.bad.1", "sound.dat.bad.2"}));
  EXPECT_EQ(ReadBytes(path + ".bad"), Filled(20, 'x'));
  EXPECT_EQ(ReadBytes(path + ".bad.2"), Filled(22, 'x'));
}

TEST(AtomicFile, MoveAsideOfAMissingFileFails) {
  TempFolder folder;
  const MoveAsideResult moved = MoveFileAside(folder / "/sound.dat");
  EXPECT_FALSE(moved.ok);
  EXPECT_TRUE(moved.moved_to.empty());
  EXPECT_NE(moved.error.find("sound.dat"), std::string::npos);
  EXPECT_TRUE(folder.List().empty());
}

}  // namespace
}  // namespace polyx
