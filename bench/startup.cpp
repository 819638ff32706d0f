// Headless start-up: from nothing to the first frame (scene data loaded, every Awake and Start run).
#include "app/game_hooks.h"
#include "platform/app/app.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

void BM_HeadlessStartupToFirstFrame(benchmark::State& state) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("polyx-bench-startup-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    polyx::App app;
    polyx::AppConfig config;
    config.headless = true;
    config.scripted = true;
    config.dataDir = dir;
    config.seed = 1;
    std::string error;
    if (!app.Init(config, polyx::RegisterGame, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    app.Frame();
    benchmark::DoNotOptimize(app.world().time().frameCount);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessStartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
