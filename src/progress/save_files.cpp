/*
 * Loads and saves two kinds of record file, with the differences between them held in a table
 * entry for each kind. A load opens, reads, decodes and counts the records, and only then turns
 * the plain integers into typed records; a file that fails one of these steps is reported with a
 * reason and, where allowed, moved aside. A save checks the folder and the same count limits
 * before it encodes, then hands the bytes to the atomic writer. The load result must be looked at
 * before saving, because it tells whether an unusable file still sits at the path.
 */
#include "progress/save_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "progress/save_format.h"

namespace polyx {
namespace {

/// What a save file is expected to hold.
struct SaveFileKind {
  std::string_view file_name;    ///< kScoreFileName or kAchFileName
  SaveRecordLayout layout;       ///< its record class and member
  std::size_t min_records;       ///< fewer records make the file unusable
  std::size_t max_records;       ///< more records make the file unusable
};

constexpr SaveFileKind kScoreFile{kScoreFileName, kScoreRecordLayout, kMinScoreRecords,
                                  std::numeric_limits<std::size_t>::max()};
// Equal limits demand an exact count, and CountProblem words its message accordingly.
constexpr SaveFileKind kAchFile{kAchFileName, kAchRecordLayout, kAchRecordCount, kAchRecordCount};

/// A load before the values are turned into typed records.
struct ValuesLoad {
  // The default matters: LoadValues returns an untouched ValuesLoad when there is no file.
  SaveFileStatus status = SaveFileStatus::kMissing;
  std::vector<std::int32_t> values;
  std::string reason;
  std::string moved_to;
  bool left_in_place = false;
};

/// The problem with `count` records, or an empty text when the count is fine.
std::string CountProblem(const SaveFileKind& kind, std::size_t count) {
  if (count >= kind.min_records && count <= kind.max_records) {
    return {};
  }
  // Five counter records produce "exactly 6", while 300 score records produce "at least 320".
  std::string expected = kind.min_records == kind.max_records ? "exactly " + std::to_string(kind.min_records)
                                                              : "at least " + std::to_string(kind.min_records);
  return "it holds " + std::to_string(count) + " records of " + std::string(kind.layout.contents) + ", " + expected +
         " are needed";
}

/// Reports `path` as unreadable because of `cause`, moving it aside first when it is a file.
ValuesLoad Unreadable(const std::string& path, const std::string& cause, bool move_aside) {
  ValuesLoad result;
  result.status = SaveFileStatus::kUnreadable;
  result.reason = path + " is unreadable: " + cause;
  // Callers pass false for something that is not a regular file, so a folder, pipe or device in
  // the file's place is not renamed.
  if (move_aside) {
    const MoveAsideResult moved = MoveFileAside(path);
    if (moved.ok) {
      result.moved_to = moved.moved_to;
      result.reason += "; kept as " + moved.moved_to;
    } else {
      // A failed move does not change the status; the flag is what tells the caller that saving
      // now would destroy the old content.
      result.reason += "; " + moved.error + "; it is left as it is and will not be saved over";
      result.left_in_place = true;
    }
  }
  return result;
}

/// Reads up to `limit` + 1 bytes of `fd`, so a file that grows while it is read is still caught.
bool ReadUpTo(int fd, std::size_t limit, std::vector<std::uint8_t>& bytes, int& error_number) {
  bytes.clear();
  std::uint8_t chunk[64 * 1024];
  // The test is "<=" so that a file of exactly `limit` bytes gets one more read, which finds
  // either its end or the excess. The last chunk may overshoot the limit by up to 64 KB, and the
  // caller then rejects the result by its size.
  while (bytes.size() <= limit) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      // A signal interrupted the read before it delivered data, so it is simply tried again.
      if (errno == EINTR) {
        continue;
      }
      // errno is saved at once, because the caller closes the descriptor before it builds the
      // message.
      error_number = errno;
      return false;
    }
    if (n == 0) {
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return true;
}

ValuesLoad LoadValues(std::string_view data_folder, const SaveFileKind& kind) {
  if (data_folder.empty()) {
    ValuesLoad result;
    result.status = SaveFileStatus::kUnreadable;
    // substr(1) drops the leading slash, so the message says "sound.dat" rather than "/sound.dat".
    result.reason = "no data folder to load " + std::string(kind.file_name.substr(1)) + " from";
    return result;
  }
  const std::string path = SaveFilePath(data_folder, kind.file_name);
  // This runs before the open, so leftovers are cleared even when the save file itself is missing.
  RemoveAbandonedTemporaries(path);
  // Non-blocking, so that a pipe in the file's place cannot hang the start-up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // The lstat below can overwrite errno, so the cause of the failed open is kept first.
    const int error_number = errno;
    if (error_number == ENOENT) {
      return ValuesLoad{};
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link that cannot be opened is not counted as a
    // file and stays where it is.
    const bool is_file = ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    return Unreadable(path, std::string("cannot open it: ") + std::strerror(error_number), is_file);
  }
  struct stat info {};
  // fstat examines the object actually opened, so a change at the path since the open cannot
  // mislead the check.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Unreadable(path, "not a regular file", false);
  }
  std::vector<std::uint8_t> bytes;
  int error_number = 0;
  const bool read_ok = ReadUpTo(fd, kMaxSaveFileBytes, bytes, error_number);
  ::close(fd);
  if (!read_ok) {
    return Unreadable(path, std::string("cannot read it: ") + std::strerror(error_number), true);
  }
  if (bytes.size() > kMaxSaveFileBytes) {
    return Unreadable(path, "more than " + std::to_string(kMaxSaveFileBytes) + " bytes, far too big for a save file",
                      true);
  }
  DecodedRecordArray decoded = DecodeRecordArray(kind.layout, bytes);
  if (!decoded.ok()) {
    return Unreadable(path, decoded.error, true);
  }
  // A file that decodes well but holds the wrong number of records is moved aside like a damaged
  // one, so the next save cannot replace it.
  if (const std::string problem = CountProblem(kind, decoded.values.size()); !problem.empty()) {
    return Unreadable(path, problem, true);
  }
  ValuesLoad result;
  result.status = SaveFileStatus::kLoaded;
  result.values = std::move(decoded.values);
  return result;
}

/// Checks the folder and the record count, then writes `encode()`'s bytes atomically.
template <typename Encode>
FileResult SaveRecords(std::string_view data_folder, const SaveFileKind& kind, std::size_t count, Encode encode) {
  const std::string name(kind.file_name.substr(1));
  if (data_folder.empty()) {
    return FileResult{false, "no data folder to save " + name + " in"};
  }
  if (const std::string problem = CountProblem(kind, count); !problem.empty()) {
    return FileResult{false, "refusing to save " + name + ": " + problem};
  }
  return WriteFileAtomically(SaveFilePath(data_folder, kind.file_name), encode());
}

}  // namespace

std::string SaveFilePath(std::string_view data_folder, std::string_view file_name) {
  // No separator is added: "/data" and "/sound.dat" give "/data/sound.dat", so the slash has to
  // come with the file name.
  std::string path(data_folder);
  path += file_name;
  return path;
}

SaveFileLoad<ScoreData> LoadScoreFile(std::string_view data_folder) {
  ValuesLoad loaded = LoadValues(data_folder, kScoreFile);
  // Status, reason and location pass through unchanged. Unless the load succeeded, the value list
  // is empty and the loop below adds nothing.
  SaveFileLoad<ScoreData> result{loaded.status, {}, std::move(loaded.reason), std::move(loaded.moved_to),
                                 loaded.left_in_place};
  result.records.reserve(loaded.values.size());
  for (const std::int32_t value : loaded.values) {
    result.records.push_back(ScoreData{value});
  }
  return result;
}

SaveFileLoad<AchData> LoadAchFile(std::string_view data_folder) {
  // The counter kind makes LoadValues accept exactly 6 values, so a kLoaded result has 6 records
  // and the other outcomes have none.
  ValuesLoad loaded = LoadValues(data_folder, kAchFile);
  SaveFileLoad<AchData> result{loaded.status, {}, std::move(loaded.reason), std::move(loaded.moved_to),
                                 loaded.left_in_place};
  result.records.reserve(loaded.values.size());
  for (const std::int32_t value : loaded.values) {
    result.records.push_back(AchData{value});
  }
  return result;
}

FileResult SaveScoreFile(std::string_view data_folder, std::span<const ScoreData> records) {
  // The lambda captures `records` by reference, which holds because SaveRecords calls it before
  // returning and does not keep it.
  return SaveRecords(data_folder, kScoreFile, records.size(), [&] { return EncodeScoreRecords(records); });
}

FileResult SaveAchFile(std::string_view data_folder, std::span<const AchData> records) {
  return SaveRecords(data_folder, kAchFile, records.size(), [&] { return EncodeAchRecords(records); });
}

}  // namespace polyx
