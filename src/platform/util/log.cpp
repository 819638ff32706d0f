/*
 * Keeps messages in a bounded list that HasError searches, and prints those at or above the
 * threshold.
 */
#include "platform/util/log.h"

#include <cstdio>

namespace polyx {

void Log::Write(Level level, const std::string& message) {
  // Dropping half at once, 5000 of 10000, spares shifting the whole list on every later write.
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin(), entries_.begin() + kMaxEntries / 2);
  entries_.push_back({level, message});
  if (level >= printLevel_) {
    const char* tag = level == Level::Error ? "error" : level == Level::Warning ? "warning" : "info";
    std::fprintf(stderr, "polyx %s: %s\n", tag, message.c_str());
  }
}

bool Log::HasError(const std::string& text) const {
  for (const Entry& e : entries_)
    if (e.level == Level::Error && e.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace polyx
