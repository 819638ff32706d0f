#pragma once
// The command line of build/polyx.
#include "platform/app/app.h"

#include <string>
#include <vector>

namespace polyx {

struct CommandLine {
  AppConfig app;
  std::string scenario;  ///< file of runner commands; "-" = stdin; empty: interactive play
  bool help = false;
  double soakSeconds = 0.0;  ///< above 0: play a soak run of this many wall-clock seconds (headless only)
};

/// Parses the options; false with a one-line message in `error` for anything unknown or malformed.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
/// The usage text.
std::string Usage();

}  // namespace polyx
