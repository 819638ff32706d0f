// The scene data loader: any text loads what it can and reports the rest, and the world it
// leaves starts, instantiates its templates and runs frames without fault.
#include "fuzz_check.h"
#include "fuzz_entries.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/recipe_reader.h"
#include "platform/audio/synth.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/scene_loader.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace polyx::fuzz {

namespace {

// The shipped clips' timings, read once: scene audio sources then find the clips they name.
const std::vector<AudioClip>& ShippedClips() {
  static const std::vector<AudioClip> clips = [] {
    std::vector<AudioClip> out;
    std::string error;
    if (auto recipes = RecipeReader::readFolder(std::string(POLYX_SOURCE_ASSETS) + "/sounds", error))
      for (const SoundRecipe& r : *recipes) out.push_back(Synth::describe(r));
    return out;
  }();
  return clips;
}

// Most templates instantiated from one input: enough to reach every template's code, while a
// file naming thousands of templates stays quick.
constexpr std::size_t kMaxInstantiated = 16;

}  // namespace

void SceneLoaderOne(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The services as the app sets them up, made once for the process: resources and components
  // do not change with the input. Preferences in memory only, so nothing is written; the sound
  // board afresh for each world, with no device behind it.
  static Resources resources(POLYX_SOURCE_ASSETS);
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    RegisterPlatformComponents(r);
    return r;
  }();
  Prefs prefs;
  AudioSystem audio(std::make_unique<NullAudioBackend>());
  std::string error;
  for (const AudioClip& c : ShippedClips()) audio.AddClip(c, error);
  auto world = std::make_unique<World>();
  world->time().fixedDeltaTime = 1.f / 60.f;
  world->random().Seed(1);
  world->log().SetPrintLevel(Log::Level::Error);
  world->SetPrefs(&prefs);
  world->SetResources(&resources);
  world->SetAudio(&audio);
  world->input().SetScreenSize({540, 960});

  SceneData scene;
  std::vector<std::string> errors;
  const bool ok = LoadSceneText(*world, text, "fuzz", registry, scene, errors);
  POLYX_FUZZ_CHECK(ok == errors.empty(), "false exactly when there are errors");
  for (const std::string& e : errors) POLYX_FUZZ_CHECK(e.rfind("fuzz", 0) == 0, "errors name the source");

  world->Begin();
  world->Frame(1.f / 60.f, 1.0 / 60.0);
  std::size_t made = 0;
  for (auto it = scene.templates.begin(); it != scene.templates.end() && made < kMaxInstantiated; ++it, ++made)
    world->Instantiate(it.key(), {0.f, 1.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
  world->Frame(1.f / 60.f, 1.0 / 60.0);
  world->Frame(1.f / 60.f, 1.0 / 60.0);
  world->Quit();
  world.reset();  // the objects go before the services they use
}

}  // namespace polyx::fuzz
