#pragma once
// The error log: one line a message, to stderr, and kept for tests and dumps.
#include <string>
#include <vector>

namespace polyx {

class Log {
 public:
  enum class Level { Info, Warning, Error };

  /// Writes one line; messages below the threshold are kept but not printed.
  void Write(Level level, const std::string& message);
  void Info(const std::string& m) { Write(Level::Info, m); }
  void Warning(const std::string& m) { Write(Level::Warning, m); }
  void Error(const std::string& m) { Write(Level::Error, m); }

  struct Entry { Level level; std::string message; };
  /// Every message written so far, oldest first (the oldest are dropped past a bound).
  const std::vector<Entry>& entries() const { return entries_; }
  /// True when some error message contains `text`.
  bool HasError(const std::string& text) const;
  /// Messages at this level and above are printed to stderr (default: Warning).
  void SetPrintLevel(Level l) { printLevel_ = l; }

 private:
  std::vector<Entry> entries_;  ///< at most kMaxEntries, oldest dropped first
  Level printLevel_ = Level::Warning;
  static constexpr size_t kMaxEntries = 10000;
};

}  // namespace polyx
