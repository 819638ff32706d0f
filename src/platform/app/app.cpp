#include "platform/app/app.h"

#include "platform/app/presentation_host.h"
#include "platform/audio/clip_cache.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/recipe_reader.h"
#include "platform/audio/sdl_mixer_backend.h"
#include "platform/audio/synth.h"
#include "platform/host/host.h"
#include "platform/scene/audio_source.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/ui/widgets.h"
#include "platform/window/window.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace polyx {

namespace {
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

namespace {
/// Makes `dir` and the folders above it that are missing, each private to the player (0700) as
/// the default data folder is; folders that exist already are left as they are.
bool MakePrivateFolders(const std::string& dir, std::string& error) {
  std::vector<std::string> missing;
  for (std::filesystem::path p = dir; !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) break;
    missing.push_back(p.string());
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make folder " + *it + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}
}  // namespace

namespace {
/// The game's sound recipes and their clips: with samples (read from the baked file, else
/// synthesised and cached) for a device that plays them, else described only.
struct LoadedSounds {
  bool withSamples = false;
  std::optional<std::vector<SoundRecipe>> recipes;
  std::string error;  ///< why there are no recipes
  std::vector<AudioClip> clips;
};

LoadedSounds ReadSounds(const Resources& resources, const std::string& dataDir, bool withSamples) {
  LoadedSounds out;
  out.withSamples = withSamples;
  const std::string folder = resources.AssetPath("sounds");
  out.recipes = RecipeReader::readFolder(folder, out.error);
  if (!out.recipes) return out;
  if (withSamples) {
    out.clips = BakedClips(*out.recipes, RecipeFolderKey(folder), BakedPlaces::Default(dataDir));
  } else {
    for (const SoundRecipe& r : *out.recipes) out.clips.push_back(Synth::describe(r));
  }
  return out;
}
}  // namespace

std::string DefaultDataDir(std::string& error) { return host::DefaultDataDir(error); }

App::App() = default;

App::~App() {
  world_.reset();  // behaviours first: they may still use the services
  services_.reset();
  presentation_.reset();
}

bool App::Init(const AppConfig& config, const std::function<void(ComponentRegistry&)>& registerGame, std::string& error) {
  config_ = config;
  const std::string assets = config.assetsDir.empty() ? Resources::DefaultAssetsDir() : config.assetsDir;
  struct stat st{};
  if (::stat((assets + "/scene").c_str(), &st) != 0) {
    error = "no scene data in " + assets + "/scene";
    return false;
  }
  if (!config.levelsDir.empty() && ::stat(config.levelsDir.c_str(), &st) != 0) {
    error = "levels folder " + config.levelsDir + " does not exist";
    return false;
  }
  if (!config.levelsDir.empty() && !S_ISDIR(st.st_mode)) {
    error = "levels folder " + config.levelsDir + " is not a folder (--levels names the folder of the level files)";
    return false;
  }
  dataDir_ = config.keepNothing ? std::string() : config.dataDir;
  if (config.keepNothing) {
    if (!config.headless) {
      error = "an app that keeps nothing on disk runs headless only";
      return false;
    }
  } else if (dataDir_.empty()) {
    dataDir_ = DefaultDataDir(error);
    if (dataDir_.empty()) return false;
  } else {
    std::string why;
    if (!MakePrivateFolders(dataDir_, why) || ::stat(dataDir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      error = "cannot use data folder " + dataDir_ + (why.empty() ? ": not a folder" : ": " + why);
      return false;
    }
  }

  world_ = std::make_unique<World>();
  World& w = *world_;
  w.time().fixedDeltaTime = 1.f / 60.f;
  if (config.seed) w.random().Seed(*config.seed);
  else w.random().Seed(std::random_device{}());

  resources_ = std::make_unique<Resources>(assets, config.levelsDir);
  prefs_ = std::make_unique<Prefs>(config.keepNothing ? std::string() : dataDir_ + "/prefs.txt", &w.log());
  prefs_->Load();
  for (const auto& [k, v] : config.prefs) prefs_->SetInt(k, v);
  w.SetPrefs(prefs_.get());
  w.SetResources(resources_.get());
  w.SetDataFolder(dataDir_);

  // Opening a window waits on the display and the GL driver: meanwhile the sounds, the other
  // slow part of a windowed start, are read beside it. A device that opens plays samples.
  LoadedSounds sounds;
  std::optional<host::Background> loadingSounds;
  if (!config.headless) {
    Window::LimitDriverThreads();  // it edits the environment: before the first other thread
    loadingSounds.emplace(
        [&sounds, &resources = *resources_, dir = dataDir_] { sounds = ReadSounds(resources, dir, true); });
  }

  if (!config.headless) {
    AppConfig windowed = config;
    windowed.dataDir = dataDir_;  // the glyph atlas is cached there
    presentation_ = PresentationHost::Create(windowed, error);
    if (!presentation_) return false;
    w.input().SetScreenSize(presentation_->ScreenSize());
  } else {
    w.input().SetScreenSize(config.size);
  }

  std::unique_ptr<AudioBackend> backend;
  if (!config.headless) {
    std::string audioError;
    backend = SdlMixerBackend::open(audioError);
    if (!backend) w.log().Warning("no sound: " + audioError);
  }
  if (!backend) backend = std::make_unique<NullAudioBackend>();
  audio_ = std::make_unique<AudioSystem>(std::move(backend));
  w.SetAudio(audio_.get());
  if (loadingSounds) loadingSounds->Wait();
  if (sounds.withSamples != audio_->backend().needsSamples() || !loadingSounds)
    sounds = ReadSounds(*resources_, dataDir_, audio_->backend().needsSamples());
  if (!sounds.recipes) {
    w.log().Error("sounds: " + sounds.error);
  } else {
    std::string clipError;
    // Moved in: the device keeps these very samples, no copy of them is made or freed here.
    for (AudioClip& c : sounds.clips) {
      const std::string name = c.name;
      if (!audio_->AddClip(std::move(c), clipError)) w.log().Error("sound " + name + ": " + clipError);
    }
  }

  services_ = Services::CreateLocal(w, assets);
  if (config.adsOffline) services_->SetAdsReachable(false);
  if (config.socialOffline) services_->SetSocialReachable(false);
  w.SetServices(services_.get());

  registerGame_ = registerGame;
  w.SetApp(this);
  RegisterPlatformComponents(registry_);
  if (registerGame) registerGame(registry_);
  std::vector<std::string> errors;
  if (!LoadSceneFolder(w, assets + "/scene", registry_, scene_, errors)) {
    error = "scene data: " + (errors.empty() ? std::string("unreadable") : errors.front()) +
            (errors.size() > 1 ? " (and " + std::to_string(errors.size() - 1) + " more)" : "");
    for (const std::string& e : errors) w.log().Error(e);
    return false;
  }
  if (presentation_) presentation_->SceneLoaded(scene_);
  w.Begin();
  lastTicks_ = NowSeconds();
  return true;
}

void App::SetFocus(bool focus) {
  if (!focus) {
    touches_.Reset();
    ui_.Blur();
  }
  world_->SetFocus(focus);
}

void App::PumpEvents() {
  if (!presentation_) return;
  const PumpedEvents ev = presentation_->Pump(*world_, touches_, ui_, !config_.scripted);
  world_->input().SetScreenSize(presentation_->ScreenSize());
  // Scripted runs keep the game's default for an unknown screen, so they play alike anywhere.
  if (!config_.scripted) world_->input().SetDpi(presentation_->ScreenDpi());
  if (ev.backKey) backPending_ = true;
  if (ev.focusChange != 0) SetFocus(ev.focusChange > 0);
  if (ev.quit) Quit();
}

void App::Frame() {
  if (quitting_) return;
  PumpEvents();
  if (quitting_) return;
  World& w = *world_;
  std::vector<Touch> frameTouches = touches_.NextFrame();
  ui_.Process(w, frameTouches);
  w.input().SetFrame(std::move(frameTouches), backPending_);
  backPending_ = false;

  float dt = config_.dt;
  double real = config_.dt;
  const double now = NowSeconds();
  if (!config_.scripted && !config_.headless) {
    // Interactive play: the frame time is the wall time, bounded so a stall does not jump.
    real = now - lastTicks_;
    dt = static_cast<float>(std::min(std::max(real, 0.0), 0.1));
  }
  lastTicks_ = now;
  w.Frame(dt, real);
  services_->Tick(real);
  audio_->Advance(dt);
  if (w.quitRequested()) Quit();
  // Where the app can be ended without its quit handling (a page closed or killed), a changed
  // preference is written at the end of its frame instead of at quit.
  if (!host::GetCapabilities().quitHandlingRuns) prefs_->Flush();
  if (presentation_ && !quitting_) {
    try {
      presentation_->Draw(w);
    } catch (const std::exception& e) {
      // The 3D scene's shaders are compiled when a frame first draws it: one the driver cannot
      // compile ends the game as a start that cannot open its window does, with the reason.
      failure_ = std::string("cannot draw: ") + e.what();
      w.log().Error(failure_);
      Quit();
    }
  }
}

void App::Run() {
  host::RunMainLoop([this] { Frame(); }, [this] { return quitting_; });
}

void App::Quit() {
  if (quitting_) return;
  quitting_ = true;
  world_->Quit();
  prefs_->Flush();
}

std::unique_ptr<App> App::MakeHeadlessCopy(uint64_t seed, std::string& error) const {
  AppConfig c = config_;
  c.headless = true;
  c.scripted = true;
  c.keepNothing = true;
  c.dataDir.clear();
  c.seed = seed;
  c.size = world_->input().screenSize();
  c.prefs.assign(prefs_->values().begin(), prefs_->values().end());
  // The copy is nobody's to reach: no network for its ads or sharing.
  c.adsOffline = true;
  c.socialOffline = true;
  auto copy = std::make_unique<App>();
  if (!copy->Init(c, registerGame_, error)) return nullptr;
  copy->world().input().SetDpi(world_->input().dpi());
  return copy;
}

bool App::Screenshot(const std::string& path, std::string& error) {
  if (!presentation_) {
    error = "screenshot needs a window (this run is headless)";
    return false;
  }
  return presentation_->Screenshot(path, error);
}

}  // namespace polyx
