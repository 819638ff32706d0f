/*
 * Turns the words after the program name into a filled ToolOptions, or into one error message. The
 * first word picks the command, and a single left-to-right pass then handles the rest, each option
 * consuming its own value. Options are not matched against the command, so one that the command
 * has no use for is still accepted. Checks that need the whole line, such as the order of the
 * range, come after the pass.
 */
#include "tool_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace polyx {

namespace {

// Accepts a decimal number only if the entire string is used and lo <= v <= hi, both ends
// included. `out` is left untouched on failure.
bool ParseWhole(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty() || s.size() > 20) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
  // reject a good number.
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

std::string ToolUsage() {
  return "usage: polyx-levels generate [--from A] [--to B] [--seed S] [--jobs N] [--budget SECONDS_PER_LEVEL]\n"
         "       polyx-levels solve N [--seed S] [--jobs N] [--budget SECONDS] [--no-births]\n"
         "       polyx-levels verify [--from A] [--to B] [--jobs N] [--seed S] [--budget SECONDS] [--write-solutions]\n"
         "       polyx-levels replay [N | --from A --to B]\n"
         "  generate, verify and tolerance also take --only N,N,... (just these levels)\n"
         "       polyx-levels tolerance [N | --from A --to B] [--jobs N]\n"
         "       polyx-levels noisy [N | --from A --to B] [--runs K] [--aim DEGREES] [--force PERCENT] [--jobs N]\n"
         "options for all: [--levels DIR] (level files, default assets/levels) [--solutions DIR]\n";
}

// Fields are written as words are read, so after a false return `out` may be partly filled. Fields
// without an option keep the caller's values.
bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions& out, std::string& error) {
  if (args.empty()) {
    error = "no command";
    return false;
  }
  out.command = args[0];
  const bool perLevel = out.command == "solve" || out.command == "replay" || out.command == "tolerance" ||
                        out.command == "noisy";
  if (out.command != "generate" && out.command != "verify" && !perLevel) {
    error = "unknown command '" + out.command + "'";
    return false;
  }
  bool haveLevel = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances the loop's own `i`, so the value is not read again as an option. `a` still refers
    // to the option's name afterwards.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--from" || a == "--to") {
      if (!value(v) || !ParseWhole(v, 1, 320, n)) {
        error = a + " takes a level number 1 to 320";
        return false;
      }
      (a == "--from" ? out.from : out.to) = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!value(v) || !ParseWhole(v, 0, 1LL << 62, n)) {
        error = "--seed takes a whole number 0 or more";
        return false;
      }
      out.seed = static_cast<std::uint64_t>(n);
      // Lets verify tell an explicit `--seed 1` from the default 1; without the flag it draws a
      // random base.
      out.seedGiven = true;
    } else if (a == "--jobs") {
      if (!value(v) || !ParseWhole(v, 1, 256, n)) {
        error = "--jobs takes a number 1 to 256";
        return false;
      }
      out.jobs = static_cast<int>(n);
    } else if (a == "--budget") {
      if (!value(v)) return false;
      char* end = nullptr;
      const double d = std::strtod(v.c_str(), &end);
      // NaN would pass both range comparisons, hence isfinite. An empty string needs its own test
      // because there *end is already '\0'.
      if (v.empty() || *end != '\0' || !std::isfinite(d) || d <= 0 || d > 86400) {
        error = "--budget takes seconds above 0 and at most 86400";
        return false;
      }
      out.budget = d;
    } else if (a == "--levels" || a == "--solutions") {
      if (!value(v) || v.empty()) {
        error = a + " needs a folder";
        return false;
      }
      (a == "--levels" ? out.levelsDir : out.solutionsDir) = v;
    } else if (a == "--only") {
      // A list of levels: 3,9,11
      if (!value(v) || v.empty()) {
        error = "--only takes level numbers separated by commas";
        return false;
      }
      size_t at = 0;
      // `<=` makes a trailing comma fail: for "3," the second round starts at 2, the size, and
      // parses an empty piece. "3,9,11" ends with at = 7, past size 6.
      while (at <= v.size()) {
        const size_t comma = std::min(v.find(',', at), v.size());
        if (!ParseWhole(v.substr(at, comma - at), 1, 320, n)) {
          error = "--only takes level numbers 1 to 320 separated by commas";
          return false;
        }
        // Repeated --only options add to the set, whereas other repeated values replace the
        // earlier one.
        out.only.insert(static_cast<int>(n));
        at = comma + 1;
      }
    } else if (a == "--runs") {
      if (!value(v) || !ParseWhole(v, 1, 100, n)) {
        error = "--runs takes a number 1 to 100";
        return false;
      }
      out.runs = static_cast<int>(n);
    } else if (a == "--aim" || a == "--force") {
      if (!value(v)) return false;
      char* end = nullptr;
      const double d = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || !std::isfinite(d) || d < 0 || d > 45) {
        error = a + " takes a number 0 to 45";
        return false;
      }
      (a == "--aim" ? out.aimDeg : out.forcePct) = d;
    } else if (a == "--write-solutions") {
      out.writeSolutions = true;
    } else if (a == "--no-births") {
      out.noBirths = true;
    } else if (!haveLevel && perLevel && ParseWhole(a, 1, 320, n)) {
      // A second bare number falls through to the "unexpected" error.
      out.level = static_cast<int>(n);
      haveLevel = true;
    } else {
      error = "unexpected '" + a + "'";
      return false;
    }
  }
  if (out.command == "solve" && !haveLevel) {
    error = "solve needs a level number 1 to 320";
    return false;
  }
  if (out.from > out.to) {
    error = "--from must not be above --to";
    return false;
  }
  // A bare level overrides the range: `noisy 7 --from 1 --to 9` runs 7 to 7. The range check above
  // still applies first.
  if (haveLevel) out.from = out.to = out.level;
  return true;
}

}  // namespace polyx
