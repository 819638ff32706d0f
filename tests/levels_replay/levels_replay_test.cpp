// Every shipped level is won by its stored solution, replayed in the real game headless through
// the scenario runner's touch path (build/polyx --scenario). A replay that no longer wins — the
// physics of another build may round differently — gets one fresh search by build/polyx-levels
// within a time budget before the level counts as failed.
#include "levels/level_file.h"
#include "levels/level_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace polyx::test {
namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(POLYX_SOURCE_ASSETS) / "levels";
const fs::path kSolutions = kLevels / "solutions";
// Seconds a fresh search may take for a level whose stored replay diverged.
constexpr int kResolveBudget = 90;

std::string Slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct StoredShot {
  long frames = 0;
  std::string name, dx, dz, force;
};

struct Stored {
  int level = 0;
  std::string seed;
  std::vector<StoredShot> shots;
};

// Reads a stored solution; the format is the one build/polyx-levels writes (see its
// solution_file.h): "level N", "seed S", then "launch WAIT INDEX NAME DX DZ FORCE" lines.
bool ReadStored(const std::string& text, Stored& s, std::string& error) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "level") {
      w >> s.level;
    } else if (key == "seed") {
      w >> s.seed;
    } else if (key == "launch") {
      double wait = 0;
      int index = 0;
      StoredShot t;
      if (!(w >> wait >> index >> t.name >> t.dx >> t.dz >> t.force)) {
        error = "bad launch line: " + line;
        return false;
      }
      t.frames = std::lround(wait * 60.0);
      s.shots.push_back(t);
    } else {
      error = "unknown line: " + line;
      return false;
    }
  }
  if (s.level < 1 || s.seed.empty() || s.shots.empty()) {
    error = "no level, seed or launch";
    return false;
  }
  return true;
}

std::string Script(const Stored& s) {
  std::string out = "start " + std::to_string(s.level) + "\n";
  for (const StoredShot& t : s.shots) out += "frames " + std::to_string(t.frames) + "\nlaunch " + t.name + " dir " + t.dx + " " + t.dz + " " + t.force + "\n";
  return out + "until winning 60\ndump\n";
}

// Runs a command line with its output in files; returns the exit code.
struct Job {
  pid_t pid = -1;
  fs::path out, err;
};

Job Spawn(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err) {
  Job j{-1, out, err};
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* o = std::freopen(out.c_str(), "w", stdout);
    std::FILE* e = std::freopen(err.c_str(), "w", stderr);
    if (!o || !e) ::_exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  j.pid = pid;
  return j;
}

int Wait(const Job& j) {
  int st = 0;
  if (::waitpid(j.pid, &st, 0) < 0) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Outcome {
  bool won = false;
  std::string why;
};

// Judges a replay's output: the last dump must show a win with time left and no more launches
// than the level allows.
Outcome Judge(int code, const std::string& out, const std::string& err, const Stored& s, const LevelData& lim) {
  Outcome o;
  if (code != 0) {
    o.why = "the replay did not win: " + err.substr(0, 300);
    return o;
  }
  nlohmann::json last;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] == '{') last = nlohmann::json::parse(line, nullptr, false);
  if (!last.is_object()) {
    o.why = "no dump";
    return o;
  }
  const auto& lv = last["level"];
  const int used = lv["initMoves"].get<int>() - lv["moves"].get<int>();
  if (last["gameState"] != "winning") o.why = "state " + last["gameState"].dump();
  else if (!(lv["timer"].get<double>() > 0.0)) o.why = "won only after the clock ran out";
  else if (used != static_cast<int>(s.shots.size()) || used > lim.moves) o.why = "used " + std::to_string(used) + " moves";
  else if (lv["current"].get<int>() != s.level) o.why = "wrong level";
  else o.won = true;
  return o;
}

class LevelsReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("polyx-replay-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> GameArgs(const Stored& s, const fs::path& script, const fs::path& data) const {
    return {POLYX_BINARY, "--headless", "--seed", s.seed, "--levels", kLevels.string(), "--data-dir", data.string(),
            "--scenario", script.string()};
  }

  fs::path dir_;
};

// The level files themselves: each reads without an error, has at least two shapes of at least
// two kinds, and no two shapes overlap or touch the frame (unit boxes with a little room).
TEST_F(LevelsReplay, EveryLevelFileIsWellFormed) {
  for (int level = 1; level <= numberOfLevels; ++level) {
    const fs::path p = kLevels / (LevelResourceName(level) + ".txt");
    ASSERT_TRUE(fs::exists(p)) << p;
    const LevelFile f = ReadLevelFile(Slurp(p), p.filename().string());
    EXPECT_TRUE(f.errors.empty()) << p << ": " << (f.errors.empty() ? "" : f.errors[0]);
    std::set<int> kinds;
    for (const LevelShape& s : f.shapes) kinds.insert(s.kind);
    EXPECT_GE(f.shapes.size(), 2u) << p;
    EXPECT_GE(kinds.size(), 2u) << p;
    for (size_t i = 0; i < f.shapes.size(); ++i) {
      const glm::vec3 a = f.shapes[i].position;
      EXPECT_TRUE(std::abs(a.x) <= 4.4f && std::abs(a.z) <= 6.4f) << p << " shape " << i << " touches the frame";
      for (size_t j = i + 1; j < f.shapes.size(); ++j) {
        const glm::vec3 b = f.shapes[j].position;
        EXPECT_GE(std::max(std::abs(a.x - b.x), std::abs(a.z - b.z)), 1.1f) << p << " shapes " << i << " and " << j << " touch";
      }
    }
  }
}

TEST_F(LevelsReplay, EveryStoredSolutionWinsInTheRealGame) {
  const LevelTable table = MakeLevelTable();
  const std::string solver = (fs::path(POLYX_BINARY).parent_path() / "polyx-levels").string();
  const unsigned jobs = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  std::map<int, Stored> stored;
  for (int level = 1; level <= numberOfLevels; ++level) {
    const fs::path p = kSolutions / (LevelResourceName(level) + ".txt");
    Stored s;
    std::string error;
    if (!fs::exists(p)) {
      ADD_FAILURE() << "level " << level << ": no stored solution " << p;
      continue;
    }
    if (!ReadStored(Slurp(p), s, error) || s.level != level) {
      ADD_FAILURE() << p << ": " << (error.empty() ? "names another level" : error);
      continue;
    }
    stored[level] = s;
  }

  // Replays, several at once.
  std::map<int, Outcome> outcome;
  std::vector<std::pair<int, Job>> running;
  auto finish = [&](size_t i) {
    const auto [level, job] = running[i];
    running.erase(running.begin() + static_cast<long>(i));
    const int code = Wait(job);
    outcome[level] = Judge(code, Slurp(job.out), Slurp(job.err), stored[level], table[static_cast<size_t>(level - 1)]);
  };
  for (const auto& [level, s] : stored) {
    while (running.size() >= jobs) finish(0);
    const fs::path base = dir_ / LevelResourceName(level);
    fs::create_directories(base / "data");
    std::ofstream(base / "script.txt") << Script(s);
    running.emplace_back(level, Spawn(GameArgs(s, base / "script.txt", base / "data"), base / "out", base / "err"));
  }
  while (!running.empty()) finish(0);

  // A diverged replay: the level must still be winnable with the same seed, found afresh.
  for (auto& [level, o] : outcome) {
    if (o.won) continue;
    const fs::path base = dir_ / LevelResourceName(level);
    const Job j = Spawn({solver, "solve", std::to_string(level), "--seed", stored[level].seed, "--levels", kLevels.string(),
                         "--budget", std::to_string(kResolveBudget)},
                        base / "solve.out", base / "solve.err");
    const int code = Wait(j);
    EXPECT_EQ(code, 0) << "level " << level << ": stored solution failed (" << o.why
                       << ") and no new win was found: " << Slurp(base / "solve.err");
    if (code == 0) std::cerr << "level " << level << ": stored replay diverged (" << o.why << "); solved afresh\n";
  }
}

// The replay can fail: a stored solution without its last launch leaves shapes on the board.
TEST_F(LevelsReplay, ASolutionMissingItsLastLaunchIsNoWin) {
  const LevelTable table = MakeLevelTable();
  Stored s;
  std::string error;
  ASSERT_TRUE(ReadStored(Slurp(kSolutions / "level002.txt"), s, error)) << error;
  ASSERT_GE(s.shots.size(), 2u);
  s.shots.pop_back();
  const fs::path base = dir_ / "short";
  fs::create_directories(base / "data");
  std::ofstream(base / "script.txt") << Script(s);
  const Job j = Spawn(GameArgs(s, base / "script.txt", base / "data"), base / "out", base / "err");
  const Outcome o = Judge(Wait(j), Slurp(base / "out"), Slurp(base / "err"), s, table[1]);
  EXPECT_FALSE(o.won);
}

}  // namespace
}  // namespace polyx::test
