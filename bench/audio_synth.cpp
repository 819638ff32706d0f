// Start-up cost of the game's sound: reading every recipe in assets/sounds and synthesising
// every clip, on all cores (as the game does) and on one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/recipe_reader.h"
#include "platform/audio/synth.h"

namespace polyx {
namespace {

const std::filesystem::path kSounds = std::filesystem::path(POLYX_SOURCE_ASSETS) / "sounds";

// Both synthesis benchmarks share this list. It is read on the first call only, and each benchmark
// fetches it before its loop, so file reading stays out of their timings.
const std::vector<SoundRecipe>& shippedRecipes() {
    static const std::vector<SoundRecipe> recipes = [] {
        std::string error;
        auto read = RecipeReader::readFolder(kSounds, error);
        // A failed read ends the whole process with status 1, so no synthesis is timed without its
        // recipes.
        if (!read) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        // *read is an lvalue, so without the move the whole vector would be copied.
        return std::move(*read);
    }();
    return recipes;
}

// Channels do not count here: a two-channel recipe of 3 s adds 3, not 6.
double totalSeconds(const std::vector<SoundRecipe>& recipes) {
    double seconds = 0.0;
    for (const SoundRecipe& r : recipes) seconds += r.duration;
    return seconds;
}

void BM_ReadAllRecipes(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        auto recipes = RecipeReader::readFolder(kSounds, error);
        benchmark::DoNotOptimize(recipes);
    }
}
BENCHMARK(BM_ReadAllRecipes)->Unit(benchmark::kMillisecond);

void BM_SynthesiseAllClips(benchmark::State& state) {
    const std::vector<SoundRecipe>& recipes = shippedRecipes();
    const Synth synth;
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        // The clips are local to the iteration, so freeing them is timed along with rendering
        // them.
        std::vector<AudioClip> clips = synth.renderAll(recipes, threads);
        benchmark::DoNotOptimize(clips.data());
    }
    state.counters["clips"] = static_cast<double>(recipes.size());
    state.counters["audio_s"] = totalSeconds(recipes);
}
// 0 = one thread per core, the game's start-up setting.
BENCHMARK(BM_SynthesiseAllClips)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SynthesiseLongestTune(benchmark::State& state) {
    const std::vector<SoundRecipe>& recipes = shippedRecipes();
    const SoundRecipe* longest = &recipes.front();
    // Duration is weighted by channels: 10 s in two channels (20) beats 15 s in one (15). On a tie
    // the earlier recipe stays.
    for (const SoundRecipe& r : recipes)
        if (r.duration * r.channels > longest->duration * longest->channels) longest = &r;
    state.SetLabel(longest->name);
    const Synth synth;
    for (auto _ : state) {
        AudioClip clip = synth.render(*longest);
        benchmark::DoNotOptimize(clip.samples.data());
    }
}
BENCHMARK(BM_SynthesiseLongestTune)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace polyx
