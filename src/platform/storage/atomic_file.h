#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Files that must survive a crash or a full disk: the save files and the stored preferences.
// POSIX only (Linux, Android and the other Unix-like targets).

namespace polyx {

/// Outcome of a file operation.
struct FileResult {
  bool ok = false;     ///< true when the operation completed
  std::string error;   ///< empty when ok; else one line naming the file and the cause
};

/// Outcome of moving a bad file aside.
struct MoveAsideResult {
  bool ok = false;       ///< true when the file now lives at moved_to and no longer at its old path
  std::string moved_to;  ///< the new path when ok
  std::string error;     ///< empty when ok; else one line naming the file and the cause
};

/// Replaces the file at `path` by `bytes` so that, whatever happens (a crash, a full disk, a
/// power cut once the call has returned ok), the path holds either its old whole content or the
/// new one. Writes a temporary file in the same folder, flushes and syncs it, renames it over
/// `path` and syncs the folder. On failure the temporary file is removed, the old file is left as
/// it was, and the error says what failed. The folder must exist. Main thread or any one thread.
FileResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

/// How many set-aside copies of one file MoveFileAside keeps.
inline constexpr std::size_t kKeptAsideCopies = 5;

/// Renames the file at `path` to `path` + ".bad" when no copy was set aside before, else to
/// `path` + ".bad.N" with N one above the highest number in use: a bad copy is never overwritten,
/// and the highest number is the newest copy. The bytes are kept as they were, so whatever they
/// hold can still be recovered by hand. Once the file is moved, the oldest copies (plain files
/// only) are removed until `keep` are left, the new one among them; so the names never run out.
MoveAsideResult MoveFileAside(const std::string& path, std::size_t keep = kKeptAsideCopies);

/// Removes the temporary files that WriteFileAtomically left beside `path` when its process was
/// killed: regular files named `path` + ".tmp.<pid>.<n>" whose process no longer runs. Touches no
/// other name and no file whose writer may still be running. Returns the paths removed.
std::vector<std::string> RemoveAbandonedTemporaries(const std::string& path);

}  // namespace polyx
