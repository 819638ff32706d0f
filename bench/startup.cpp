// Start-up: from nothing to the first drawn frame (scene data loaded, every Awake and Start run,
// the first frame drawn and shown), headless and in a window. The time of a start runs from the
// app's construction to the return of its first frame, whose swap has handed the picture to the
// display; the libraries are loaded already, and closing the app again is not counted. The
// second frame is timed apart (second_frame_ms): it is where the window prepares what the first
// frame could leave out. The windowed runs need a DISPLAY (run them under xvfb-run) and open
// SDL's dummy sound device, so the game's sounds are made as a player's machine with a sound
// card makes them. A run reuses what an earlier start cached in its data folder, as a player's
// second start does; the cold run starts from an empty folder.
//
// A shared machine's load comes and goes within a run, so each figure is the median of the run's
// starts (wall_ms, cpu_ms, and the parts init_ms, first_frame_ms, second_frame_ms), and
// machine_load is the machine's mean load (1-minute load average, /proc/loadavg) over them: a
// wall time means little without it. CPU time is of the whole process, every thread counted (the
// software GL driver draws on threads of its own).
#include "app/game_hooks.h"
#include "platform/app/app.h"
#include "support/goal.h"
#include "support/process_cpu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

std::string BenchFolder(const char* what) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("polyx-bench-startup-" + std::string(what) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The machine's 1-minute load average; 0 where the system does not tell.
double MachineLoad() {
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    return in >> load ? load : 0.0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// What each timed start took, in milliseconds: the whole start (wall and CPU of every thread of
// the process), its parts App::Init and the first frame (wall), the second frame (wall), and the
// machine's load when it began.
struct Starts {
    std::vector<double> wall, cpu, init, firstFrame, secondFrame, load;
    void Clear() { *this = {}; }
    void Report(benchmark::State& state) const {
        state.counters["wall_ms"] = Median(wall);
        state.counters["cpu_ms"] = Median(cpu);
        state.counters["init_ms"] = Median(init);
        state.counters["first_frame_ms"] = Median(firstFrame);
        state.counters["second_frame_ms"] = Median(secondFrame);
        double sum = 0.0;
        for (const double l : load) sum += l;
        state.counters["machine_load"] = load.empty() ? 0.0 : sum / static_cast<double>(load.size());
    }
};
Starts gStarts;

// One start-up, timed as an iteration of `state` when `timed`; false (with the benchmark skipped)
// when the app cannot start.
bool StartOnce(benchmark::State& state, bool headless, const std::string& dataDir, bool timed = true) {
    const double load = MachineLoad();
    const double t0 = Now();
    const double cpu0 = polyx::bench::ProcessCpuSeconds();
    polyx::App app;
    polyx::AppConfig config;
    config.headless = headless;
    config.scripted = true;
    config.dataDir = dataDir;
    config.seed = 1;
    std::string error;
    if (!app.Init(config, polyx::RegisterGame, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    const double t1 = Now();
    app.Frame();
    const double t2 = Now();
    if (!timed) return true;
    gStarts.cpu.push_back((polyx::bench::ProcessCpuSeconds() - cpu0) * 1e3);
    gStarts.wall.push_back((t2 - t0) * 1e3);
    gStarts.init.push_back((t1 - t0) * 1e3);
    gStarts.firstFrame.push_back((t2 - t1) * 1e3);
    gStarts.load.push_back(load);
    state.SetIterationTime(t2 - t0);
    const double t3 = Now();
    app.Frame();
    gStarts.secondFrame.push_back((Now() - t3) * 1e3);
    benchmark::DoNotOptimize(app.world().time().frameCount);
    return true;
}

void StartUp(benchmark::State& state, bool headless, bool cold) {
    if (!headless) ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string dir = BenchFolder(headless ? "headless" : "windowed");
    if (!cold && !StartOnce(state, headless, dir, false)) return;  // the player's first start fills the caches
    gStarts.Clear();
    for (auto _ : state) {
        if (cold) {
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
        }
        if (!StartOnce(state, headless, dir)) break;
    }
    gStarts.Report(state);
    std::filesystem::remove_all(dir);
}

void BM_HeadlessStartupToFirstFrame(benchmark::State& state) {
    polyx::bench::SetGoal(state, "<=", 50, "ms", "start-up to the first frame, headless", "wall_ms");
    StartUp(state, true, false);
}

void BM_WindowedStartupToFirstFrame(benchmark::State& state) {
    // Wall time is what a player waits; on a busy machine it also holds the time the other
    // processes take, which the CPU time of every thread of the start leaves out.
    polyx::bench::SetGoals(
        state, {{"<=", 300, "ms", "start-up to the first drawn frame, windowed (software GL)", "wall_ms"},
                {"<=", 300, "ms", "start-up to the first drawn frame, windowed, CPU of every thread", "cpu_ms"}});
    StartUp(state, false, false);
}

// A first start on a machine: nothing cached in the data folder yet.
void BM_WindowedStartupColdDataFolder(benchmark::State& state) { StartUp(state, false, true); }

// The start-up sequence after its first frame, as a player sees it: 3 s of frames, through the
// welcome panel to the screen that replaces it at 2.5 s. What the first frame left out must not
// come back as a stall here: longest_frame_ms is the slowest of these frames (wall), at frame
// longest_at (1 = the frame after the first).
void BM_WindowedStartupSequenceLongestFrame(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string dir = BenchFolder("sequence");
    double longest = 0.0, at = 0.0;
    for (auto _ : state) {
        polyx::App app;
        polyx::AppConfig config;
        config.scripted = true;
        config.dataDir = dir;
        config.seed = 1;
        std::string error;
        if (!app.Init(config, polyx::RegisterGame, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        app.Frame();
        const double t0 = Now();
        double slowest = 0.0;
        int slowestAt = 0;
        const int frames = static_cast<int>(3.0 / config.dt);
        for (int i = 1; i <= frames; ++i) {
            const double t = Now();
            app.Frame();
            if (Now() - t > slowest) slowest = Now() - t, slowestAt = i;
        }
        state.SetIterationTime(Now() - t0);
        longest = std::max(longest, slowest);
        at = slowestAt;
    }
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["longest_at"] = at;
    state.counters["machine_load"] = MachineLoad();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_HeadlessStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
// Seven starts a run: enough for a median that one start slowed by the machine does not move.
BENCHMARK(BM_WindowedStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_WindowedStartupColdDataFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_WindowedStartupSequenceLongestFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
