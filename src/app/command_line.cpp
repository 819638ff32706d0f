/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, stopping at the
 * first bad one with a message that names the option. A number must fill its whole argument and
 * lie in range before it is stored. A repeated option replaces its earlier value, except --pref,
 * whose pairs add up in order. Fields set before a failure stay set, and the scripted flag is
 * worked out last, so the result is complete only when parsing returns true.
 */
#include "app/command_line.h"

#include "platform/storage/prefs.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace polyx {

namespace {

// The empty check is needed because strtoll reads "" as 0 with end at the terminator, which would
// pass for a number. errno is cleared first since a successful strtoll leaves an old ERANGE in
// place. Text left over, as in "12a", fails, and out is written only on success.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
  out = v;
  return true;
}

// strtoull accepts a minus sign and wraps, turning "-1" into 18446744073709551615, so a leading
// '-' is refused beforehand.
bool ParseUnsigned64(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE) return false;
  out = v;
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: polyx [--headless] [--scenario FILE|-] [--data-dir DIR] [--levels DIR] [--seed N]\n"
         "             [--dt SECONDS] [--size WxH] [--pref KEY=VALUE]... [--ads-offline] [--social-offline]\n"
         "       polyx --headless --soak SECONDS [--seed N] [--data-dir DIR] [--levels DIR]\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it stands, even one that starts with '-', which lets "--scenario
    // -" mean stdin. Moving i along keeps the loop from reading the value as an option.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      out.app.headless = true;
    } else if (a == "--ads-offline") {
      out.app.adsOffline = true;
    } else if (a == "--social-offline") {
      out.app.socialOffline = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--scenario") {
      if (!value(v)) return false;
      if (v.empty()) { error = "--scenario needs a file name or -"; return false; }
      out.scenario = v;
    } else if (a == "--soak") {
      if (!value(v)) return false;
      char* end = nullptr;
      const double d = std::strtod(v.c_str(), &end);
      // strtod also reads "nan" and "inf"; NaN would slip through both range comparisons, hence
      // isfinite.
      if (v.empty() || *end != '\0' || !std::isfinite(d) || d < 1.0 || d > 604800.0) {
        error = "--soak takes seconds from 1 to 604800, not '" + v + "'";
        return false;
      }
      out.soakSeconds = d;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      if (v.empty()) { error = "--data-dir needs a folder"; return false; }
      out.app.dataDir = v;
    } else if (a == "--levels") {
      if (!value(v)) return false;
      if (v.empty()) { error = "--levels needs a folder"; return false; }
      out.app.levelsDir = v;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      uint64_t s = 0;
      if (!ParseUnsigned64(v, s)) { error = "--seed takes a whole number 0 or more, not '" + v + "'"; return false; }
      out.app.seed = s;
    } else if (a == "--dt") {
      if (!value(v)) return false;
      char* end = nullptr;
      const double d = std::strtod(v.c_str(), &end);
      // Below a tenth of a millisecond a frame time is no frame time: "seconds" and "until" would
      // run for ever (or, once it rounds to 0 as a float, divide by zero).
      if (v.empty() || *end != '\0' || !std::isfinite(d) || d < 1e-4 || d > 1.0) {
        error = "--dt takes seconds from 0.0001 to 1, not '" + v + "'";
        return false;
      }
      out.app.dt = static_cast<float>(d);
    } else if (a == "--size") {
      if (!value(v)) return false;
      const size_t x = v.find('x');
      long long w = 0, h = 0;
      // "540x960" splits at index 3 into "540" and "960"; "540x960x2" fails because the second
      // part still holds an 'x'.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, 8192, w) || !ParseInt(v.substr(x + 1), 64, 8192, h)) {
        error = "--size takes WxH with each side from 64 to 8192 pixels, not '" + v + "'";
        return false;
      }
      out.app.size = {static_cast<int>(w), static_cast<int>(h)};
    } else if (a == "--pref") {
      if (!value(v)) return false;
      const size_t eq = v.find('=');
      long long n = 0;
      // The first '=' splits the pair, and the int bounds make the later cast lossless.
      if (eq == std::string::npos || !Prefs::ValidKey(v.substr(0, eq)) || !ParseInt(v.substr(eq + 1), INT_MIN, INT_MAX, n)) {
        error = "--pref takes KEY=VALUE with a whole number VALUE, not '" + v + "'";
        return false;
      }
      out.app.prefs.emplace_back(v.substr(0, eq), static_cast<int>(n));
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  // Checked after the loop so that "--soak 60 --headless" works in either order.
  if (out.soakSeconds > 0.0 && !out.help) {
    if (!out.app.headless) { error = "--soak needs --headless"; return false; }
    if (!out.scenario.empty()) { error = "--soak and --scenario cannot be used together"; return false; }
  }
  // A soak drives the frames as a scenario does: fixed frame time, scripted input.
  out.app.scripted = !out.scenario.empty() || out.soakSeconds > 0.0;
  return true;
}

}  // namespace polyx
