#include "platform/storage/atomic_file.h"

#include "platform/host/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace polyx {
namespace {

/// The highest N of a ".bad.N" name: nine digits, so that a number always fits an int.
constexpr long kMaxAsideNumber = 999999999;
/// How many temporary names WriteFileAtomically tries before it gives up.
constexpr int kMaxTempAttempts = 100;

std::string Cause(int error_number) { return std::strerror(error_number); }

FileResult Failure(const std::string& what, const std::string& path, int error_number) {
  return FileResult{false, "cannot " + what + " " + path + ": " + Cause(error_number)};
}

/// The folder part of `path`, "." when it has none.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  if (slash == 0) {
    return "/";
  }
  return path.substr(0, slash);
}

/// Writes all of `bytes` to `fd`, going on after short writes and interruptions.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error_number) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      error_number = errno;
      return false;
    }
    if (n == 0) {
      error_number = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

/// Makes a rename in `folder` durable. Folders that cannot be synced (EINVAL) are taken as done.
bool SyncFolder(const std::string& folder, int& error_number) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error_number = errno;
    return false;
  }
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  error_number = errno;
  ::close(fd);
  return ok;
}

/// Creates a new, empty temporary file next to `path`; returns its descriptor or -1.
int CreateTemporary(const std::string& path, std::string& temp_path, int& error_number) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
    temp_path = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      return fd;
    }
    if (errno != EEXIST) {
      error_number = errno;
      return -1;
    }
  }
  error_number = EEXIST;
  return -1;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

/// Renames `from` to `to` only if `to` does not exist. Uses a hard link, which fails rather than
/// replaces; on file systems without hard links, a check just before the rename.
bool RenameNoReplace(const std::string& from, const std::string& to, int& error_number) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) == 0) {
      return true;
    }
    error_number = errno;
    ::unlink(to.c_str());  // keep one name for the file, the old one
    return false;
  }
  error_number = errno;
  const bool links_unusable = error_number == EPERM || error_number == EACCES || error_number == EOPNOTSUPP ||
                              error_number == EXDEV || error_number == EMLINK;
  if (!links_unusable) {
    return false;  // EEXIST among them: the name is taken
  }
  if (PathExists(to)) {
    error_number = EEXIST;
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    error_number = errno;
    return false;
  }
  return true;
}

/// The file name part of `path`.
std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// True when `text` is 1 to `max_digits` decimal digits.
bool AllDigits(std::string_view text, std::size_t max_digits) {
  return !text.empty() && text.size() <= max_digits &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// `path` + ".bad" for number 0, else `path` + ".bad." + number.
std::string AsideName(const std::string& path, long number) {
  return number == 0 ? path + ".bad" : path + ".bad." + std::to_string(number);
}

/// The numbers of the set-aside copies of `name` in `folder` (".bad" is 0), lowest first.
std::vector<long> AsideNumbers(const std::string& folder, const std::string& name) {
  std::vector<long> numbers;
  const std::string bad = name + ".bad";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return numbers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name == bad) {
      numbers.push_back(0);
    } else if (entry_name.size() > bad.size() + 1 && entry_name.substr(0, bad.size() + 1) == bad + "." &&
               AllDigits(entry_name.substr(bad.size() + 1), 9)) {
      numbers.push_back(std::stol(std::string(entry_name.substr(bad.size() + 1))));
    }
  }
  ::closedir(dir);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

FileResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) {
    return FileResult{false, "cannot write a file without a name"};
  }
  std::string temp_path;
  int error_number = 0;
  const int fd = CreateTemporary(path, temp_path, error_number);
  if (fd < 0) {
    return Failure("create a temporary file for", path, error_number);
  }
  // Until the rename, the old file is untouched; on any failure the temporary file goes.
  const auto abandon = [&](const std::string& what) {
    const int saved = error_number;
    ::unlink(temp_path.c_str());
    return Failure(what, path, saved);
  };
  if (!WriteAll(fd, bytes, error_number)) {
    ::close(fd);
    return abandon("write");
  }
  if (::fsync(fd) != 0) {
    error_number = errno;
    ::close(fd);
    return abandon("flush");
  }
  if (::close(fd) != 0) {
    error_number = errno;
    return abandon("close");
  }
  if (::rename(temp_path.c_str(), path.c_str()) != 0) {
    error_number = errno;
    return abandon("replace");
  }
  if (!SyncFolder(FolderOf(path), error_number)) {
    return FileResult{false, path + " was replaced, but its folder could not be synced: " + Cause(error_number)};
  }
  host::DataFolderChanged();
  return FileResult{true, {}};
}

MoveAsideResult MoveFileAside(const std::string& path, std::size_t keep) {
  MoveAsideResult result;
  const std::string folder = FolderOf(path);
  const std::string name = NameOf(path);
  // The new copy takes the number after the highest one in use, so the numbers tell the order in
  // which the copies were set aside, and the oldest are the ones let go.
  std::vector<long> numbers = AsideNumbers(folder, name);
  long number = numbers.empty() ? 0 : numbers.back() + 1;
  int error_number = EEXIST;
  for (; number <= kMaxAsideNumber; ++number) {
    if (RenameNoReplace(path, AsideName(path, number), error_number)) break;
    if (error_number != EEXIST) {
      result.error = "cannot move " + path + " aside to " + AsideName(path, number) + ": " + Cause(error_number);
      return result;
    }
  }
  if (number > kMaxAsideNumber) {
    result.error = "cannot move " + path + " aside: no free name is left after " + AsideName(path, kMaxAsideNumber);
    return result;
  }
  result.ok = true;
  result.moved_to = AsideName(path, number);
  // Only once the file is safe under its new name do the oldest copies go, and only plain files.
  std::size_t kept = numbers.size() + 1;
  for (const long old : numbers) {
    if (kept <= std::max<std::size_t>(keep, 1)) break;
    const std::string old_path = AsideName(path, old);
    struct stat info {};
    if (::lstat(old_path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(old_path.c_str()) == 0) --kept;
  }
  SyncFolder(folder, error_number);  // best effort: the rename itself is done
  host::DataFolderChanged();
  return result;
}

std::vector<std::string> RemoveAbandonedTemporaries(const std::string& path) {
  std::vector<std::string> removed;
  const std::string folder = FolderOf(path);
  const std::string prefix = NameOf(path) + ".tmp.";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return removed;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name.substr(0, prefix.size()) != prefix) continue;
    // The rest must be "<pid>.<counter>", both decimal, as CreateTemporary names them.
    const std::string_view rest = entry_name.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || !AllDigits(rest.substr(0, dot), 9) || !AllDigits(rest.substr(dot + 1), 10)) {
      continue;
    }
    const long pid = std::stol(std::string(rest.substr(0, dot)));
    // A writer that is still running may yet rename its file; a PID taken over by some other
    // process keeps the file too, until that process ends.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string temp_path = folder + "/" + std::string(entry_name);
    struct stat info {};
    if (::lstat(temp_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlink(temp_path.c_str()) == 0) removed.push_back(temp_path);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace polyx
