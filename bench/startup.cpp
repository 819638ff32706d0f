// Start-up: from nothing to the first drawn frame (scene data loaded, every Awake and Start run,
// the first frame drawn and shown), headless and in a window. The time of a start runs from the
// app's construction to the return of its first frame, whose swap has handed the picture to the
// display; the libraries are loaded already, and closing the app again is not counted. The
// second frame is timed apart (second_frame_ms): it is where the window prepares what the first
// frame could leave out. The windowed runs need a DISPLAY (run them under xvfb-run) and open
// SDL's dummy sound device, so the game's sounds are made as a player's machine with a sound
// card makes them. A run reuses what an earlier start cached in its data folder, as a player's
// second start does; the cold run starts from an empty folder.
#include "app/game_hooks.h"
#include "platform/app/app.h"
#include "support/goal.h"
#include "support/process_cpu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

std::string BenchFolder(const char* what) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("polyx-bench-startup-" + std::string(what) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Sums over the timed starts: wall seconds of App::Init and of the first frame, CPU seconds of
// the process (every thread) over both, and wall seconds of the second frame.
double gInitSeconds = 0.0, gFrameSeconds = 0.0, gCpuSeconds = 0.0, gSecondFrameSeconds = 0.0;

// One start-up, timed as an iteration of `state` when `timed`; false (with the benchmark skipped)
// when the app cannot start.
bool StartOnce(benchmark::State& state, bool headless, const std::string& dataDir, bool timed = true) {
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
    gCpuSeconds += polyx::bench::ProcessCpuSeconds() - cpu0;
    gInitSeconds += t1 - t0;
    gFrameSeconds += t2 - t1;
    state.SetIterationTime(t2 - t0);
    app.Frame();
    gSecondFrameSeconds += Now() - t2;
    benchmark::DoNotOptimize(app.world().time().frameCount);
    return true;
}

void StartUp(benchmark::State& state, bool headless, bool cold) {
    if (!headless) ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string dir = BenchFolder(headless ? "headless" : "windowed");
    if (!cold && !StartOnce(state, headless, dir, false)) return;  // the player's first start fills the caches
    gInitSeconds = gFrameSeconds = gCpuSeconds = gSecondFrameSeconds = 0.0;
    for (auto _ : state) {
        if (cold) {
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
        }
        if (!StartOnce(state, headless, dir)) break;
    }
    const auto perStart = benchmark::Counter::kAvgIterations;
    state.counters["process_cpu_ms"] = benchmark::Counter(gCpuSeconds * 1e3, perStart);
    state.counters["init_ms"] = benchmark::Counter(gInitSeconds * 1e3, perStart);
    state.counters["first_frame_ms"] = benchmark::Counter(gFrameSeconds * 1e3, perStart);
    state.counters["second_frame_ms"] = benchmark::Counter(gSecondFrameSeconds * 1e3, perStart);
    std::filesystem::remove_all(dir);
}

void BM_HeadlessStartupToFirstFrame(benchmark::State& state) {
    polyx::bench::SetGoal(state, "<=", 50, "ms", "start-up to the first frame, headless", "real_time");
    StartUp(state, true, false);
}

void BM_WindowedStartupToFirstFrame(benchmark::State& state) {
    // Wall time is what a player waits; on a busy machine it also holds the time the other
    // processes take, which the CPU time of every thread of the start leaves out.
    polyx::bench::SetGoals(
        state, {{"<=", 300, "ms", "start-up to the first drawn frame, windowed (software GL)", "real_time"},
                {"<=", 300, "ms", "start-up to the first drawn frame, windowed, CPU of every thread", "process_cpu_ms"}});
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
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_HeadlessStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WindowedStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WindowedStartupColdDataFolder)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WindowedStartupSequenceLongestFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
