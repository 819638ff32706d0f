// The scenario script: any lines, run one by one on a fresh headless app as build/polyx runs a
// script, either run or answer with a one-line reason; none crashes the app.
#include "app/game_hooks.h"
#include "app/scenario_runner.h"
#include "fuzz_check.h"
#include "fuzz_entries.h"
#include "game/game_manager.h"
#include "platform/app/app.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

namespace polyx::fuzz {

namespace {

namespace fs = std::filesystem;

// One input may not play for long: a script is a handful of lines, each of them either quick or
// a run of frames kept short here, and the whole input stops once this many frames have run.
// The start-up alone takes 150 frames (2.5 s) before a level can start; the cap leaves room for
// a level start and a second or two of play, which reaches every command's code.
constexpr std::size_t kMaxLines = 64;
constexpr std::size_t kMaxLineLength = 10000;  // what ScenarioRunner::Run refuses beyond
constexpr double kMaxFrames = 60;
constexpr double kMaxSeconds = 1;
constexpr long kMaxFramesPerInput = 240;

// The data folder of this process's apps, emptied before every input so inputs do not share
// saved state; removed when the process ends.
const fs::path& DataDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("polyx-fuzz-scenario-" + std::to_string(::getpid()));
    std::atexit([] { std::error_code ec; fs::remove_all(DataDir(), ec); });
    return d;
  }();
  return dir;
}

// A stream buffer that drops everything: dumps are not the point here and would flood the log.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// True when the line asks for a long run of frames: `frames` over kMaxFrames, `seconds` over
// kMaxSeconds, `until` with a time-out over kMaxSeconds or without one (it waits 30 s). Such a
// line is left out, not run.
bool TooLong(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::string& cmd = words[0];
  double limit = 0;
  if (cmd == "frames") limit = kMaxFrames;
  else if (cmd == "seconds" || cmd == "until") limit = kMaxSeconds;
  else return false;
  if (cmd == "until" && words.size() != 3) return words.size() == 2;
  if (words.size() < 2) return false;
  const std::string& arg = words.back();
  char* end = nullptr;
  const double v = std::strtod(arg.c_str(), &end);
  return !(std::fabs(v) <= limit);  // NaN counts as too long
}

void ScenarioOnApp(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (lines.size() < kMaxLines && std::getline(in, line)) lines.push_back(line);
  }

  std::error_code ec;
  fs::remove_all(DataDir(), ec);
  AppConfig config;
  config.headless = true;
  config.scripted = true;
  config.dataDir = DataDir().string();
  config.assetsDir = POLYX_SOURCE_ASSETS;
  config.seed = 1;
  App app;
  std::string error;
  POLYX_FUZZ_CHECK(app.Init(config, RegisterGame, error), "the shipped game starts headless");
  app.world().log().SetPrintLevel(Log::Level::Error);
  ScenarioRunner runner(app);
  InstallGameCommands(runner);

  NullBuffer sink;
  std::streambuf* const out = std::cout.rdbuf(&sink);
  for (const std::string& line : lines) {
    if (runner.finished() || app.quitting()) break;
    if (app.world().time().frameCount > kMaxFramesPerInput) break;
    if (line.size() > kMaxLineLength || TooLong(Words(line))) continue;
    // Unlike a script run, a refused line does not end the input: what follows still runs, so
    // one mangled line does not hide the rest of a script from the fuzzer.
    std::string why;
    if (!runner.RunLine(line, why)) {
      POLYX_FUZZ_CHECK(!why.empty(), "a refused line says why");
      POLYX_FUZZ_CHECK(why.find('\n') == std::string::npos, "the reason is one line");
    }
  }
  std::cout.rdbuf(out);
  if (!app.quitting()) app.Quit();
}

}  // namespace

void ScenarioOne(const std::uint8_t* data, std::size_t size) {
  ScenarioOnApp(data, size);
  // Tearing the world down does not run OnDestroy, so the controller's shared pointer outlives
  // the app that made it, and the next input's app would reach the freed controller through it.
  // A process of the game makes one app, the fuzzer one per input: clear it between inputs.
  GameManager::instance = nullptr;
}

}  // namespace polyx::fuzz
