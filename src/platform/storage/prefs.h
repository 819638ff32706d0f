#pragma once
// Stored preferences: a persistent store of integers by key, kept in a small text file in the
// data folder ("key=value" lines) and written atomically.
#include <map>
#include <string>

namespace polyx {

class Log;

class Prefs {
 public:
  /// `path` is the file (created on the first flush); an empty path keeps the store in memory.
  explicit Prefs(std::string path = {}, Log* log = nullptr);

  /// Reads the file; a missing file is an empty store. A file that is not read whole is set
  /// aside first (moved to ".bad" or ".bad.N", see MoveFileAside) so that the next flush cannot
  /// destroy what it holds, and loadProblem() says so: when it is too large, cannot be read or
  /// holds far too many keys the store starts empty (the defaults); when only some lines are
  /// malformed, each is logged with its line number and the good ones are kept (and written out
  /// again by the next flush). A file that could not be set aside is never written over. Returns
  /// false when the file exists but nothing of it could be used.
  bool Load();
  /// Why the last Load set the file aside (or could not), or empty when it read the file whole.
  const std::string& loadProblem() const { return loadProblem_; }
  int GetInt(const std::string& key, int defaultValue = 0) const;
  /// Stores the value under `key`; a key that is not ValidKey is refused (logged, nothing stored).
  void SetInt(const std::string& key, int value);
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key);
  /// Writes the store out when it changed since the last flush. Returns false (and logs) when the
  /// write failed; the old file is then left intact and the next flush tries again.
  bool Flush();
  const std::map<std::string, int>& values() const { return values_; }
  const std::string& path() const { return path_; }

  /// Parses the text of a preference file into `out`; bad lines are reported through `errors`.
  static void Parse(const std::string& text, std::map<std::string, int>& out, std::string* errors);
  /// A key may hold letters, digits, '_', '-' and '.', 1 to 64 characters.
  static bool ValidKey(const std::string& key);

 private:
  std::string path_;
  Log* log_;
  std::map<std::string, int> values_;
  bool dirty_ = false;  ///< changed since the last successful flush
  bool held_ = false;   ///< the file could not be read nor moved aside: Flush leaves it alone
  std::string loadProblem_;
};

}  // namespace polyx
