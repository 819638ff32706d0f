/*
 * Keeps integer settings in a sorted map that is filled from a text file and written back whole.
 * Load resets the state and parses the file; SetInt and DeleteKey change only the map and mark it
 * dirty; Flush writes to disk, and only when dirty. Load has to come before the first change,
 * since it discards the values in memory. A file that cannot be used whole is renamed away, and if
 * that fails a hold keeps Flush from replacing it until the next Load.
 */
#include "platform/storage/prefs.h"

#include "platform/storage/atomic_file.h"
#include "platform/util/log.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace polyx {

Prefs::Prefs(std::string path, Log* log) : path_(std::move(path)), log_(log) {}

bool Prefs::ValidKey(const std::string& key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

void Prefs::Parse(const std::string& text, std::map<std::string, int>& out, std::string* errors) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // getline cuts at '\n' only, so a CRLF file leaves '\r' on the line, and "volume=5\r" would
    // fail the number check.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    std::string why;
    if (eq == std::string::npos) why = "no '='";
    const std::string key = eq == std::string::npos ? "" : line.substr(0, eq);
    long value = 0;
    if (why.empty() && !ValidKey(key)) why = "bad key";
    if (why.empty()) {
      const std::string num = line.substr(eq + 1);
      char* end = nullptr;
      errno = 0;
      value = std::strtol(num.c_str(), &end, 10);
      // strtol stops at the first character it cannot use, so "12x" leaves end at 'x'. An empty
      // number leaves end at the terminator and needs its own test. The int limits matter where
      // long has 64 bits: 3000000000 fits there without ERANGE.
      if (num.empty() || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) why = "not a whole number";
    }
    if (!why.empty()) {
      if (errors) *errors += "line " + std::to_string(lineNo) + ": " + why + "\n";
      continue;
    }
    // At the cap a key already in the map can still be updated; only a new one ends the parse.
    if (out.size() >= 10000 && out.count(key) == 0) {  // a preference file is a handful of lines; anything bigger is junk
      if (errors) *errors += "too many keys\n";
      return;
    }
    // A repeated key takes its last value: "a=1" then "a=2" gives 2.
    out[key] = static_cast<int>(value);
  }
}

bool Prefs::Load() {
  values_.clear();
  dirty_ = false;
  held_ = false;
  loadProblem_.clear();
  if (path_.empty()) return true;
  RemoveAbandonedTemporaries(path_);
  struct stat st{};
  if (::stat(path_.c_str(), &st) != 0) return true;  // no file yet: defaults
  if (!S_ISREG(st.st_mode)) {
    // Nothing a flush could destroy: a rename does not replace a folder.
    if (log_) log_->Error("preferences file " + path_ + " is not a file; using defaults");
    return false;
  }
  // Keeps the file's bytes under another name before anything may write over it.
  const auto setAside = [&](const std::string& why) {
    const MoveAsideResult moved = MoveFileAside(path_);
    loadProblem_ = "preferences file " + path_ + " " + why;
    if (moved.ok) {
      loadProblem_ += "; kept as " + moved.moved_to;
    } else {
      loadProblem_ += "; " + moved.error + "; it is left as it is and will not be saved over";
      held_ = true;
    }
    if (log_) log_->Error(loadProblem_);
  };
  if (st.st_size > (1 << 20)) {
    setAside("is too large; using defaults");
    return false;
  }
  std::ifstream f(path_, std::ios::binary);
  std::ostringstream ss;
  if (f) ss << f.rdbuf();
  // An empty file passes: inserting nothing sets the fail bit on ss, not on f, and Parse then
  // gives an empty store without errors.
  if (!f || f.bad()) {
    setAside("cannot be read; using defaults");
    return false;
  }
  std::string errors;
  Parse(ss.str(), values_, &errors);
  if (errors.empty()) return true;
  if (log_) {
    std::istringstream e(errors);
    std::string l;
    while (std::getline(e, l)) log_->Error("preferences file " + path_ + " " + l + " (skipped)");
  }
  // The text searched for is the one Parse writes, so the two must change together.
  if (errors.find("too many keys") != std::string::npos || values_.empty()) {
    values_.clear();
    setAside("is damaged; using defaults");
    return false;
  }
  setAside("has malformed lines; the others are kept");
  // The move left no file at path_, and Flush returns early unless the store is dirty.
  dirty_ = !held_;  // the good lines go back into a fresh file at the next flush
  return true;
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int value) {
  // A key that Load would not read back (a '=', a line break, a space) could come back as some
  // other key: refuse it here.
  if (!ValidKey(key)) {
    if (log_) log_->Error("preference key '" + key + "' is not a plain name; not stored");
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_[key] = value;
  dirty_ = true;
}

void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

bool Prefs::Flush() {
  if (!dirty_ || path_.empty()) return true;
  if (held_) {
    if (log_) log_->Error("preferences not saved: the unreadable preferences file " + path_ + " is kept as it is");
    return false;
  }
  std::string text;
  for (const auto& [k, v] : values_) text += k + "=" + std::to_string(v) + "\n";
  const FileResult r = WriteFileAtomically(
      path_, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!r.ok) {
    if (log_) log_->Error("cannot save preferences: " + r.error);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace polyx
