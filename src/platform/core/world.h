#pragma once
// The world: every scene object, the frame loop in its fixed order, time, routines and the
// services that behaviours reach (input, physics, log, random, preferences, resources).
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/util/log.h"
#include "platform/util/random.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace polyx {

class PhysicsSystem;
class Prefs;
class Resources;
class AudioSystem;
class UiSystem;
class Camera;
class Services;
class App;

/// Platform components with per-frame engine work (animators, audio sources) join these phases.
enum class TickPhase { Animate, Audio };

/// Receives the engine's tick in a phase. Registered by the component itself.
class Tickable {
 public:
  virtual ~Tickable() = default;
  virtual void Tick(TickPhase phase, const Time& time) = 0;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects ----------------------------------------------------------------
  /// A new, active object under `parent` (null: the root). Its lifecycle begins with Begin() for
  /// loaded scenes, or at once when the world is already running.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  /// Marks the object and its descendants for destruction at the end of the frame.
  void Destroy(GameObject* o);
  /// The first object with this name, active or not, in creation order (null: none).
  GameObject* FindAny(std::string_view name) const;
  /// The first active-in-hierarchy object with this name.
  GameObject* Find(std::string_view name) const;
  /// Every live object in creation order.
  const std::vector<GameObject*>& objects() const { return objectList_; }
  /// Looks an object up by id (null: destroyed or never made).
  GameObject* FindById(uint64_t id) const;

  // --- templates ----------------------------------------------------------------
  /// Builds the objects of a named template (set by the scene loader).
  using TemplateFactory = std::function<GameObject*(World&, const std::string& name, GameObject* parent)>;
  void SetTemplateFactory(TemplateFactory f) { templateFactory_ = std::move(f); }
  /// A new instance of the template at a world pose; its Awake and OnEnable run at once.
  /// Returns null and logs an error when there is no such template.
  GameObject* Instantiate(const std::string& templateName, const glm::vec3& pos, const glm::quat& rot,
                          GameObject* parent = nullptr);

  // --- lifecycle ----------------------------------------------------------------
  /// Starts the lifecycle of everything created so far: Awake (and OnEnable) of each active
  /// object's behaviours in creation order. Start runs before the first Update.
  void Begin();
  bool begun() const { return begun_; }
  /// One frame: the app has set the input; `unscaledDt` is the frame time, `realDt` the wall
  /// time that passed. Order: physics steps with contact callbacks, Start, Update, routines,
  /// LateUpdate, animators, audio, deferred destroys.
  void Frame(float unscaledDt, double realDt);
  /// Called by the app when it gains or loses focus.
  void SetFocus(bool focus);
  /// Runs quit handling (OnApplicationQuit on every behaviour) and marks the world as quitting.
  void Quit();
  /// A behaviour asked the app to quit.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // --- services ---------------------------------------------------------------------
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  PhysicsSystem& physics() { return *physics_; }
  Prefs& prefs() { return *prefs_; }
  void SetPrefs(Prefs* p) { prefs_ = p; }
  Resources& resources() { return *resources_; }
  void SetResources(Resources* r) { resources_ = r; }
  /// The app's private data folder (saves, stored preferences), without a trailing separator;
  /// empty when the app keeps nothing on disk.
  const std::string& dataFolder() const { return dataFolder_; }
  void SetDataFolder(std::string path) { dataFolder_ = std::move(path); }
  AudioSystem& audio() { return *audio_; }
  void SetAudio(AudioSystem* a) { audio_ = a; }
  /// The advertising and social network clients (null until the app sets them).
  Services* services() { return services_; }
  void SetServices(Services* s) { services_ = s; }
  /// The app this world runs in (null for a world made on its own, as in engine tests).
  App* app() const { return app_; }
  void SetApp(App* a) { app_ = a; }
  /// The enabled camera tagged "MainCamera" (or the first enabled camera); null when none.
  Camera* mainCamera() const;

  // --- engine internals used by components -------------------------------------------
  RoutineId StartRoutine(Behaviour* owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Behaviour* owner);
  void AddTimer(Behaviour* owner, std::function<void()> fn, float delay, float interval, bool repeat);
  void CancelTimers(const Behaviour* owner);
  void AddTickable(TickPhase phase, Tickable* t);
  void RemoveTickable(Tickable* t);
  /// Calls fn on every live, active, enabled behaviour in creation order.
  void ForEachBehaviour(const std::function<void(Behaviour&)>& fn);
  /// Lifecycle hooks that GameObject calls.
  void OnObjectActivated(GameObject* o);
  void OnObjectDeactivated(GameObject* o);
  void OnComponentAttached(Component* c);
  void OnComponentEnabledChanged(Component* c);
  uint64_t NextObjectId() { return ++lastObjectId_; }
  /// A value larger than any handed out before: stamps an object whose transform changed.
  uint64_t NextTransformStamp() { return ++lastTransformStamp_; }

 private:
  struct RoutineEntry {
    RoutineId id;
    Behaviour* owner;
    Routine::Handle handle;
    bool running = false;  ///< being resumed right now
    bool dead = false;     ///< stopped; destroyed as soon as it is not running
    long armedFrame = 0;   ///< frame in which it last suspended; it resumes in a later frame
  };
  struct TimerEntry {
    Behaviour* owner;
    std::function<void()> fn;
    double due;        ///< scaled time of the next call
    float interval;
    bool repeat;
    bool dead = false;
  };

  void StepPhysics(float scaledDt);
  void RunStarts();
  void RunRoutines();
  void RunTimers();
  void FlushDestroys();
  void Resume(size_t index);
  void BeginSubtree(GameObject* root);
  bool Due(const RoutineEntry& e) const;
  void Arm(RoutineEntry& e);
  void DestroyNow(GameObject* o);

  std::vector<std::unique_ptr<GameObject>> owned_;  ///< every live object
  std::vector<GameObject*> objectList_;             ///< live objects in creation order
  std::vector<Component*> componentOrder_;          ///< live components in creation order
  std::vector<Behaviour*> pendingStart_;            ///< behaviours whose Start is due
  std::vector<GameObject*> destroyQueue_;
  std::vector<RoutineEntry> routines_;
  std::vector<TimerEntry> timers_;
  std::vector<std::pair<TickPhase, Tickable*>> tickables_;
  RoutineId lastRoutineId_ = 0;
  uint64_t lastObjectId_ = 0;
  uint64_t lastTransformStamp_ = 0;
  uint64_t lastComponentOrder_ = 0;
  bool begun_ = false;
  bool quitRequested_ = false;
  bool quitting_ = false;
  int buildDepth_ = 0;            ///< > 0 while a template is being built: no lifecycle yet
  bool componentsDirty_ = false;  ///< componentOrder_ has dead entries to compact
  double physicsAccumulator_ = 0.0;

  TemplateFactory templateFactory_;
  Time time_;
  Input input_;
  Log log_;
  Random random_;
  std::unique_ptr<PhysicsSystem> physics_;
  Prefs* prefs_ = nullptr;
  Resources* resources_ = nullptr;
  AudioSystem* audio_ = nullptr;
  Services* services_ = nullptr;
  App* app_ = nullptr;
  std::string dataFolder_;  ///< set by the app before Begin; never changes afterwards
};

}  // namespace polyx
