/*
 * Drives one headless copy of the game for a tool: it builds the app, feeds it runner commands and
 * frames, reads the board back, and can return to a saved moment. Init must succeed before Start,
 * and Start comes before shots and frames. Work that may allocate game objects runs inside a
 * GameScope, while the session's own strings and history stay on the ordinary heap. Commands and
 * frames also go into a history, which Restore replays where no arena exists. The queries read the
 * live game through the shared GameManager instance and fall back to plain defaults when it or its
 * level manager is absent.
 */
#include "game_session.h"

#include "game_heap.h"

#include "app/game_hooks.h"
#include "app/scenario_runner.h"
#include "game/game_manager.h"
#include "levels/kind.h"
#include "levels/level_manager.h"
#include "progress/score_manager.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/scene/collider.h"
#include "platform/scene/render_components.h"
#include "platform/scene/rigidbody.h"
#include "shapes/player.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace polyx {

namespace {

// The speed above which a shape keeps a move in progress (the shapes' own settling rule).
constexpr float kSettleSpeed = 0.8f;

// Nine significant digits are enough for a float to read back as the same value: 0.1f is written
// as 0.100000001. With the stream's default of six, the shot the runner parses could differ from
// the one asked for.
std::string Num(double v) {
  std::ostringstream s;
  s.precision(9);
  s << v;
  return s.str();
}

}  // namespace

// Runs `work` as the game: what it allocates comes from the game's arena (see game_heap.h). A
// message the game writes is copied out after, so no string of the tool's holds arena memory.
template <class Work>
bool AsGame(std::string& error, Work work) {
  std::string inner;  // the game may fill it from the arena; copied out below, freed after
  bool ok = false;
  {
    game_heap::GameScope scope;
    ok = work(inner);
  }
  // Copying by pointer and length after the scope has closed makes `error` allocate on the tool's
  // heap. Moving `inner` could hand over an arena buffer, which a later restore would overwrite.
  // On success `error` keeps its old value.
  if (!ok) error.assign(inner.data(), inner.size());
  return ok;
}

GameSession::GameSession() = default;

GameSession::~GameSession() {
  {
    // The game's objects were made in the arena, so they are destroyed under a scope too. The
    // runner goes first because it was built on a reference to the app.
    game_heap::GameScope scope;
    runner_.reset();
    app_.reset();
  }
  GameManager::instance = nullptr;
  // A forked child inherits this object and its folder name, so the pid check keeps the child's
  // exit from deleting the folder its parent still uses.
  if (!dataDir_.empty() && owner_ == ::getpid()) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
}

bool GameSession::Init(const std::string& levelsDir, unsigned long long seed, std::string& error) {
  // mkdtemp overwrites the six X characters in place, so the template must be a writable string,
  // and afterwards it holds the real folder name.
  std::string tmpl = (std::filesystem::temp_directory_path() / "polyx-levels-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    error = "cannot make a private data folder under " + std::filesystem::temp_directory_path().string();
    return false;
  }
  dataDir_ = tmpl;
  owner_ = ::getpid();
  levelsDir_ = levelsDir;
  seed_ = seed;
  return Build(error);
}

// Used for the first start and again by a Restore that replays. The old game is torn down before
// its folder is emptied and before the new one is made, since both would share the one GameManager
// instance.
bool GameSession::Build(std::string& error) {
  {
    game_heap::GameScope scope;
    runner_.reset();
    app_.reset();
  }
  GameManager::instance = nullptr;
  // A fresh data folder: nothing an earlier game saved may change this one.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_, ec)) std::filesystem::remove_all(entry, ec);
  AppConfig config;
  config.headless = true;
  config.scripted = true;
  config.dataDir = dataDir_;
  config.levelsDir = levelsDir_;
  config.seed = seed_;
  config.adsOffline = true;
  config.socialOffline = true;
  if (!AsGame(error, [&](std::string& e) {
        app_ = std::make_unique<App>();
        if (!app_->Init(config, RegisterGame, e)) return false;
        runner_ = std::make_unique<ScenarioRunner>(*app_);
        InstallGameCommands(*runner_);
        return true;
      }))
    return false;
  history_.clear();
  // The comma expression sets the message and yields false, so a scene without the manager counts
  // as a failed build.
  return GameManager::instance != nullptr || (error = "the scene has no GameManager", false);
}

// Only the frame counter restarts here. The history keeps growing across levels, because a replay
// begins at a fresh app and must pass through the earlier levels as well.
bool GameSession::Start(int level, std::string& error) {
  const std::string line = "start " + std::to_string(level);
  if (!AsGame(error, [&](std::string& e) { return runner_->RunLine(line, e); })) return false;
  frame_ = 0;
  history_.push_back(Step{line, 0});
  return true;
}

void GameSession::Frames(long n) {
  {
    game_heap::GameScope scope;
    runner_->Frames(n);
  }
  frame_ += n;
  run_ += n;
  // Neighbouring runs merge into one step: sixty calls of Frames(1) leave a single step of 60
  // frames. An empty line marks such a step.
  if (!history_.empty() && history_.back().line.empty()) history_.back().frames += n;
  else history_.push_back(Step{"", n});
}

void GameSession::Save(Saved& out) const {
  if (game_heap::Available()) out.heap.Take();
  out.frame = frame_;
  out.steps = history_.size();
  // The last step can still grow after the save, so its length is kept as well as the step count.
  // Saved at 10 frames and run for 5 more, the step reads 15 while the count is unchanged; this
  // value brings it back to 10.
  out.lastFrames = history_.empty() ? 0 : history_.back().frames;
}

void GameSession::Restore(Saved& s) {
  // `run_` is left alone, as it counts all work done, including frames taken back.
  frame_ = s.frame;
  if (game_heap::Available()) {
    // The history lives outside the arena, so the heap restore does not rewind it; the next lines
    // do that by hand.
    s.heap.Restore();
    history_.resize(s.steps);
    if (!history_.empty()) history_.back().frames = s.lastFrames;
    return;
  }
  // Without the arena (a sanitizer build): the same game built again and played the same way to
  // the saved moment, which the engine's determinism makes the same state.
  std::vector<Step> steps(history_.begin(), history_.begin() + static_cast<long>(s.steps));
  if (!steps.empty()) steps.back().frames = s.lastFrames;
  std::string error;
  if (!Build(error)) return;
  game_heap::GameScope scope;
  for (const Step& st : steps) {
    if (!st.line.empty()) runner_->RunLine(st.line, error);
    else runner_->Frames(st.frames);
  }
  history_ = std::move(steps);
}

// `index` counts all children, as in Shapes, so an inactive one is refused rather than skipped
// over.
bool GameSession::Launch(int index, float dx, float dz, float force, std::string& error) {
  const std::vector<ShapeView> shapes = Shapes();
  if (index < 0 || index >= static_cast<int>(shapes.size()) || !shapes[static_cast<size_t>(index)].active) {
    error = "shape " + std::to_string(index) + " is not on the board";
    return false;
  }
  const int before = MovesLeft();
  const std::string line = "launch " + shapes[static_cast<size_t>(index)].name + " dir " + Num(dx) + " " + Num(dz) +
                           " " + Num(force);
  if (!AsGame(error, [&](std::string& e) { return runner_->RunLine(line, e); })) return false;
  // The command itself accounts for three frames, so the counters advance without a call to
  // Frames. The step records 0 because replaying the line runs those frames again.
  frame_ += 3;
  run_ += 3;
  history_.push_back(Step{line, 0});
  // The runner accepting the line does not prove a shot; a spent move does. With 5 moves before,
  // exactly 4 must remain. The step is already recorded by now, since the game has advanced even
  // if no shape flew.
  if (MovesLeft() != before - 1) {
    error = "the touch did not launch " + shapes[static_cast<size_t>(index)].name;
    return false;
  }
  return true;
}

std::vector<ShapeView> GameSession::Shapes() const {
  std::vector<ShapeView> out;
  GameManager* gm = GameManager::instance;
  if (!gm || !gm->levelManager) return out;
  int i = 0;
  for (GameObject* c : gm->levelManager->gameObject()->children()) {
    ShapeView v;
    // Inactive children use up an index too, so the number stays usable with Launch and
    // MagMultiplier, and also in the filtered list of ActiveShapes.
    v.index = i++;
    v.name = c->name();
    v.kind = KindOfName(v.name).value_or(-1);
    v.pos = c->position();
    v.active = c->activeInHierarchy();
    if (auto* rb = c->GetComponent<Rigidbody>()) v.speed = glm::length(rb->velocity());
    if (auto* p = c->GetComponent<Player>()) {
      v.mature = p->isMature;
      v.removed = p->objectRemoved;
    }
    out.push_back(v);
  }
  return out;
}

std::vector<ShapeView> GameSession::ActiveShapes() const {
  std::vector<ShapeView> out;
  for (const ShapeView& s : Shapes())
    if (s.active) out.push_back(s);
  return out;
}

std::string GameSession::State() const {
  GameManager* gm = GameManager::instance;
  return gm ? GameStateName(gm->gameState) : "none";
}

bool GameSession::Running() const {
  GameManager* gm = GameManager::instance;
  return gm && gm->gameState == GameState::running;
}

bool GameSession::Won() const {
  GameManager* gm = GameManager::instance;
  return gm && gm->gameState == GameState::winning;
}

bool GameSession::Moving() const {
  GameManager* gm = GameManager::instance;
  if (!gm) return false;
  // A detected move or a running delay counts as moving even when every shape stands still.
  if (gm->moveDetected || gm->moveDelay > 0.f) return true;
  if (!gm->levelManager) return false;
  // Asked every frame of a search: no copies, no names.
  for (GameObject* c : gm->levelManager->gameObject()->children()) {
    if (!c->activeInHierarchy()) continue;
    const auto* rb = c->GetComponent<Rigidbody>();
    // The comparison is strict: a shape at exactly 0.8 counts as settled.
    if (rb && glm::length(rb->velocity()) > kSettleSpeed) return true;
  }
  return false;
}

bool GameSession::AnyShooter() const {
  GameManager* gm = GameManager::instance;
  if (!gm || !gm->levelManager) return false;
  for (GameObject* c : gm->levelManager->gameObject()->children()) {
    if (!c->activeInHierarchy()) continue;
    const Player* p = c->GetComponent<Player>();
    if (p && p->isMature && !p->objectRemoved) return true;
  }
  return false;
}

int GameSession::MovesLeft() const {
  GameManager* gm = GameManager::instance;
  // Zero means either no moves left or no level to ask.
  return gm && gm->levelManager ? gm->levelManager->moves : 0;
}

float GameSession::TimeLeft() const {
  GameManager* gm = GameManager::instance;
  return gm && gm->levelManager ? gm->levelManager->timer : 0.f;
}

int GameSession::ActiveCount() const {
  GameManager* gm = GameManager::instance;
  return gm && gm->levelManager ? gm->levelManager->PolyxObjCount() : 0;
}

float GameSession::Dt() const { return app_->config().dt; }

std::optional<glm::vec2> GameSession::ScreenOf(const glm::vec3& p) const {
  World& w = app_->world();
  Camera* cam = w.mainCamera();
  if (!cam) return std::nullopt;
  return cam->WorldToScreenPoint(p, w.input().screenSize());
}

glm::vec2 GameSession::ScreenSize() const { return glm::vec2(app_->world().input().screenSize()); }

BoardBounds GameSession::Bounds() const {
  GameManager* gm = GameManager::instance;
  if (!gm) return BoardBounds{};
  // The edges start far out and each wall can only pull its side inwards. A missing manager or
  // wall gives the default bounds instead, so these huge values do not stand in for a wall that is
  // absent.
  BoardBounds b{-1e9f, 1e9f, -1e9f, 1e9f};
  // Each wall is a scaled unit box; the board's inside ends at the wall's inner face.
  for (Collider* c : {gm->framec1, gm->framec2, gm->framec3, gm->framec4}) {
    if (!c) return BoardBounds{};
    const GameObject* o = c->gameObject();
    const glm::vec3 p = o->position();
    const glm::vec3 s = o->localScale();
    // The thinner side tells which way a wall runs, and the sign of its position tells which edge
    // it is. A wall at x = -5.5 that is 1 wide gives minX = -5.5 + 0.5 = -5.
    if (s.x < s.z) {  // a wall along z: left or right
      if (p.x < 0) b.minX = std::max(b.minX, p.x + s.x / 2);
      else b.maxX = std::min(b.maxX, p.x - s.x / 2);
    } else {
      if (p.z < 0) b.minZ = std::max(b.minZ, p.z + s.z / 2);
      else b.maxZ = std::min(b.maxZ, p.z - s.z / 2);
    }
  }
  return b;
}

namespace {

// Copies the object's memory as it is, so it suits only plain values without pointers or padding,
// whose bytes depend on the value alone.
template <class T>
void Put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

std::string GameSession::StateBytes() const {
  std::string out;
  GameManager* gm = GameManager::instance;
  if (!gm || !gm->levelManager) return out;
  for (GameObject* c : gm->levelManager->gameObject()->children()) {
    out += c->name();
    // The zero byte ends the name, so its last letters cannot run into the raw values behind it.
    out += '\0';
    Put(out, c->activeInHierarchy());
    Put(out, c->position());
    Put(out, c->rotation());
    if (const auto* rb = c->GetComponent<Rigidbody>()) {
      Put(out, rb->velocity());
      Put(out, rb->angularVelocity());
    }
    if (const Player* p = c->GetComponent<Player>()) {
      Put(out, p->isMature);
      Put(out, p->objectRemoved);
      Put(out, p->canMakeChildren);
    }
  }
  out += Player::dontCreate;
  Put(out, gm->levelManager->timer);
  Put(out, gm->levelManager->moves);
  Put(out, gm->levelManager->PolyxObjCount());
  Put(out, gm->gameState);
  Put(out, gm->combo);
  Put(out, gm->moveDelay);
  Put(out, gm->moveDetected);
  if (gm->scoreManager) {
    Put(out, gm->scoreManager->levelScore);
    Put(out, gm->scoreManager->moveScore);
  }
  // With the clock included, two boards that look alike but were reached at different game times
  // give different bytes.
  Put(out, app_->world().time().time);
  return out;
}

// Takes the same index as Shapes. A bad index, a missing level or a child without a Player gives
// 2.
float GameSession::MagMultiplier(int index) const {
  GameManager* gm = GameManager::instance;
  if (!gm || !gm->levelManager) return 2.f;
  const auto& ch = gm->levelManager->gameObject()->children();
  if (index < 0 || index >= static_cast<int>(ch.size())) return 2.f;
  const Player* p = ch[static_cast<size_t>(index)]->GetComponent<Player>();
  return p ? p->magMultiplier : 2.f;
}

}  // namespace polyx
