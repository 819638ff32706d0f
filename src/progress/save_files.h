#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/atomic_file.h"
#include "progress/score_records.h"

// The two save files in the data folder, as the score manager loads and saves them.

namespace polyx {

/// The best scores live in this file, despite its name. Appended directly to the data folder's path.
inline constexpr std::string_view kScoreFileName = "/sound.dat";
/// The collection counters live in this file, despite its name.
inline constexpr std::string_view kAchFileName = "/audio.dat";

/// A score file must hold a record for each of the game's 320 levels; more are kept as they are.
inline constexpr std::size_t kMinScoreRecords = 320;
/// A counter file holds exactly one record per shape kind.
inline constexpr std::size_t kAchRecordCount = 6;
/// No save file is anywhere near this big (the score file is about 148 KB); a bigger one is not ours.
inline constexpr std::size_t kMaxSaveFileBytes = std::size_t{4} << 20;

/// What loading a save file found.
enum class SaveFileStatus {
  kLoaded,      ///< the file was read; its records are in the result
  kMissing,     ///< there is no such file: no progress yet
  kUnreadable,  ///< the file exists but cannot be used; it was moved aside if it could be
};

/// The outcome of loading one save file.
template <typename Record>
struct SaveFileLoad {
  SaveFileStatus status = SaveFileStatus::kMissing;  ///< which of the three cases
  std::vector<Record> records;  ///< the file's records, as many as it holds, when kLoaded; else empty
  std::string reason;           ///< when kUnreadable: one line naming the file, why, and where it went
  std::string moved_to;         ///< where the unreadable file's bytes now are; empty if it was not moved
  /// When kUnreadable: the file is still at its path because it could not be moved aside. It
  /// must then not be written over, or what it holds would be lost.
  bool left_in_place = false;
};

/// The full path of a save file: the data folder's path followed directly by the file name.
std::string SaveFilePath(std::string_view data_folder, std::string_view file_name);

/// Loads the best scores from `data_folder` + "/sound.dat". A file that exists but cannot be used
/// (damaged, another format, the counter records, fewer than 320 records, ...) is renamed to
/// "/sound.dat.bad" (or ".bad.N") first, so the next save cannot destroy what it still holds, and
/// then reported as kUnreadable: the caller starts from zeroed records as if it were missing.
/// Never creates a file. Before reading, removes the temporary files an interrupted save of this
/// file left behind (see RemoveAbandonedTemporaries).
SaveFileLoad<ScoreData> LoadScoreFile(std::string_view data_folder);

/// Loads the collection counters from `data_folder` + "/audio.dat", exactly 6 records; otherwise as
/// LoadScoreFile.
SaveFileLoad<AchData> LoadAchFile(std::string_view data_folder);

/// Replaces `data_folder` + "/sound.dat" by `records` atomically (see WriteFileAtomically). Needs at
/// least 320 records. On failure the old file is as it was and the caller keeps its change flag
/// set; clear it only when the result is ok.
FileResult SaveScoreFile(std::string_view data_folder, std::span<const ScoreData> records);

/// Replaces `data_folder` + "/audio.dat" by `records`, which must be exactly 6; otherwise as
/// SaveScoreFile.
FileResult SaveAchFile(std::string_view data_folder, std::span<const AchData> records);

}  // namespace polyx
