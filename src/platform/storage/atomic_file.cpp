#include "platform/storage/atomic_file.h"

#include "platform/host/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace polyx {
namespace {

/// How many ".bad.N" names MoveFileAside tries before it gives up.
constexpr int kMaxAsideNumber = 999;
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

MoveAsideResult MoveFileAside(const std::string& path) {
  MoveAsideResult result;
  int error_number = 0;
  for (int number = 0; number <= kMaxAsideNumber; ++number) {
    std::string target = path + ".bad";
    if (number > 0) {
      target += '.';
      target += std::to_string(number);
    }
    if (RenameNoReplace(path, target, error_number)) {
      result.ok = true;
      result.moved_to = target;
      SyncFolder(FolderOf(path), error_number);  // best effort: the rename itself is done
      host::DataFolderChanged();
      return result;
    }
    if (error_number != EEXIST) {
      result.error = "cannot move " + path + " aside to " + target + ": " + Cause(error_number);
      return result;
    }
  }
  result.error = "cannot move " + path + " aside: " + path + ".bad to .bad." + std::to_string(kMaxAsideNumber) +
                 " are all taken";
  return result;
}

}  // namespace polyx
