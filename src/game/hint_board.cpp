/*
 * Runs a second, headless copy of the game so that shots can be tried out on a board taken from
 * the live level. CaptureBoard reads a controller into a BoardState, Make builds the copy, and
 * Restore writes a state into it through Apply; Launch and Frame then play it forward, and the
 * small queries report how it stands. Both games use the same static members, so code that runs
 * the copy does it inside a Scope, which swaps the copy's values in and the live ones back
 * afterwards. A shape is identified throughout by its place among the level manager's children.
 */
#include "game/hint_board.h"

#include "game/game_manager.h"
#include "levels/kind.h"
#include "levels/level_manager.h"
#include "platform/anim/animator.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/scene/collider.h"
#include "platform/scene/render_components.h"
#include "platform/scene/rigidbody.h"
#include "progress/score_manager.h"
#include "services/admanager.h"
#include "services/fb_manager.h"
#include "shapes/player.h"

#include <glm/geometric.hpp>

namespace polyx {

namespace {

// The speed above which a shape keeps a move in progress (the shapes' own settling rule).
constexpr float kSettleSpeed = 0.8f;
// The copy's random generator: its draws (idle hops, names of births) need not match the live
// game's, only repeat from one search to the next.
constexpr uint64_t kCopySeed = 1;

// The template of a shape by its name's kind prefix, among the level manager's templates.
std::string TemplateOf(const LevelManager& lm, const std::string& name) {
  // Names that differ only after the prefix map to one template, and the first match in
  // polyxObject order wins.
  const std::string prefix = name.substr(0, kKindPrefixLength);
  for (const std::string& t : lm.polyxObject)
    if (t.substr(0, kKindPrefixLength) == prefix) return t;
  return {};
}

// Entries can be null, so both loops over this list test each one.
std::vector<Collider*> Walls(const GameManager& gm) { return {gm.framec1, gm.framec2, gm.framec3, gm.framec4}; }

}  // namespace

// Without a level manager the result is a default state with no shapes. Otherwise each child gets
// an entry, inactive ones included, because Apply pairs entries with children by index.
BoardState CaptureBoard(const GameManager& gm) {
  BoardState s;
  const LevelManager* lm = gm.levelManager;
  if (!lm) return s;
  s.level = lm->currentLevel;
  s.timer = lm->timer;
  s.initTimer = lm->initTimer;
  s.moves = lm->moves;
  s.initMoves = lm->initMoves;
  s.prevMoves = lm->prevMoves;
  s.noBonus = lm->noBonus;
  s.considerTimer = gm.considerTimer;
  s.combo = gm.combo;
  s.moveDelay = gm.moveDelay;
  s.moveDetected = gm.moveDetected;
  s.nextNameNumber = gm.nextNameNumber;
  s.dontCreate = Player::dontCreate;
  if (gm.game) s.boardTurn = gm.game->rotation();
  if (gm.frameGO) {
    s.framePos = gm.frameGO->position();
    s.frameRot = gm.frameGO->rotation();
    if (const auto* rb = gm.frameGO->GetComponent<Rigidbody>()) s.frameKinematic = rb->isKinematic();
  }
  // One missing or disabled wall clears the flag, and Apply writes that single flag to all four.
  for (const Collider* c : Walls(gm)) s.frameWalls = s.frameWalls && c && c->enabled();
  for (const GameObject* c : lm->gameObject()->children()) {
    ShapeState& st = s.shapes.emplace_back();
    st.name = c->name();
    st.templateName = TemplateOf(*lm, st.name);
    const Player* p = c->GetComponent<Player>();
    // A shape already marked as removed counts as off the board even while it is still active, so
    // a removal in progress is not carried into the restored board.
    st.onBoard = c->activeSelf() && !(p && p->objectRemoved);
    st.pos = c->position();
    st.rot = c->rotation();
    if (const auto* rb = c->GetComponent<Rigidbody>()) {
      st.velocity = rb->velocity();
      st.angularVelocity = rb->angularVelocity();
      st.gravity = rb->useGravity();
    }
    if (p) {
      st.mature = p->isMature;
      st.canMakeChildren = p->canMakeChildren;
    }
    if (const auto* a = c->GetComponent<Animator>()) {
      st.animState = a->currentState();
      st.animTime = a->stateTime();
      st.animFinished = a->finished();
    }
  }
  return s;
}

HintBoard::Statics HintBoard::Take() {
  Statics s;
  s.controller = GameManager::instance;
  s.dataSaveDirty = GameManager::data_save_dirty;
  s.achSaveDirty = GameManager::ach_save_dirty;
  s.dontCreate = std::move(Player::dontCreate);
  // A moved-from container is valid but not guaranteed empty, so it is cleared before the other
  // game's contents come in.
  Player::dontCreate.clear();
  s.ads = Admanager::Instance;
  s.share = FBManager::Instance;
  return s;
}

// Moves dontCreate out of `s`, so a set of statics can be put back only once.
void HintBoard::Put(Statics& s) {
  GameManager::instance = s.controller;
  GameManager::data_save_dirty = s.dataSaveDirty;
  GameManager::ach_save_dirty = s.achSaveDirty;
  Player::dontCreate = std::move(s.dontCreate);
  Admanager::Instance = s.ads;
  FBManager::Instance = s.share;
}

// The live values are taken before the copy's go in. Scopes on one board must not nest: the inner
// one would install own_ after its contents were moved out. That is why Make calls Apply inside
// its scope and Restore only after it.
HintBoard::Scope::Scope(const HintBoard& b) : board_(b), live_(Take()) { Put(board_.own_); }

HintBoard::Scope::~Scope() {
  // Whatever the copy changed in the statics is kept for its next scope before the live values
  // return.
  board_.own_ = Take();
  Put(live_);
}

// Returns null with the reason in `error` on failure. An early return closes the inner scope
// before `b` is destroyed, so the destructor's own scope does not nest.
std::unique_ptr<HintBoard> HintBoard::Make(World& live, const BoardState& board, std::string& error) {
  if (!live.app()) {
    error = "this world runs in no app to copy";
    return nullptr;
  }
  std::unique_ptr<HintBoard> b(new HintBoard());
  {
    Scope scope(*b);  // the copy's controller and services publish themselves here
    b->app_ = live.app()->MakeHeadlessCopy(kCopySeed, error);
    if (!b->app_) return nullptr;
    b->gm_ = GameManager::instance;
    if (!b->gm_ || !b->gm_->levelManager) {
      error = "the copy's scene has no controller";
      return nullptr;
    }
    b->app_->Frame();  // every Start runs
    // The copy goes straight to the board: no welcome, no menus.
    GameManager& gm = *b->gm_;
    b->app_->world().StopRoutines(&gm);
    gm.startUpDone = true;
    if (gm.welcomePanel) gm.welcomePanel->SetActive(false);
    gm.SetGameComponents();
    // Every shape on the board for one frame, so each runs its Start (it takes a name then, which
    // Restore puts right) as the live one has; those off the live board wait high above it, apart.
    BoardState first = board;
    for (size_t i = 0; i < first.shapes.size(); ++i) {
      ShapeState& st = first.shapes[i];
      if (st.onBoard) continue;
      st.onBoard = true;
      // Shapes stand 3 units apart by index, so entry 4 waits at (12, 60, 0); with no gravity or
      // speed it is not set falling during the frame.
      st.pos = glm::vec3(3.f * static_cast<float>(i), 60.f, 0.f);
      st.velocity = st.angularVelocity = glm::vec3(0.f);
      st.gravity = false;
    }
    b->Apply(first);
    b->app_->Frame();
  }
  // The frame above has moved shapes and renamed them, so the real board is written again, with
  // the frame count at 0.
  b->Restore(board, 0);
  return b;
}

HintBoard::~HintBoard() {
  if (!app_) return;
  Scope scope(*this);
  // Done here and not left to member destruction, which would come after the scope had closed and
  // run the copy's teardown against the live statics.
  app_.reset();
}

BoardState HintBoard::Save() const { return CaptureBoard(*gm_); }

void HintBoard::Restore(const BoardState& s, long frame) {
  Scope scope(*this);
  Apply(s);
  frame_ = frame;
}

// Needs an open Scope, as it writes Player::dontCreate. What BoardState does not hold, such as
// held touches and a board turn in progress, is reset.
void HintBoard::Apply(const BoardState& s) {
  GameManager& gm = *gm_;
  LevelManager& lm = *gm.levelManager;
  World& w = app_->world();
  gm.gameState = GameState::running;
  gm.ClearHashtable();
  gm.doCancelAllMoves = false;
  gm.doInitRotate = false;
  gm._isRotating = false;
  if (gm.game) gm.game->SetRotation(s.boardTurn);
  if (gm.frameGO) {
    gm.frameGO->SetActive(true);
    auto* rb = gm.frameGO->GetComponent<Rigidbody>();
    if (rb) rb->SetKinematic(s.frameKinematic);  // before the pose, as for the shapes below
    gm.frameGO->SetPosition(s.framePos);
    gm.frameGO->SetRotation(s.frameRot);
    if (rb) {
      rb->SetVelocity(glm::vec3(0.f));
      rb->SetAngularVelocity(glm::vec3(0.f));
    }
  }
  for (Collider* c : Walls(gm))
    if (c) c->SetEnabled(s.frameWalls);

  // A copy of the list, since parenting a new shape below adds to the original.
  const std::vector<GameObject*> children = lm.gameObject()->children();
  // With 12 children and 10 saved shapes, children 10 and 11 are switched off but keep their
  // places for a later state; with 10 children and 12 saved, two are instantiated.
  for (size_t i = 0; i < std::max(children.size(), s.shapes.size()); ++i) {
    GameObject* o = i < children.size() ? children[i] : nullptr;
    if (i >= s.shapes.size()) {
      // Born after the moment being put back: not on that board.
      if (auto* p = o->GetComponent<Player>()) w.StopRoutines(p);
      if (o->activeSelf()) o->SetActive(false);
      continue;
    }
    const ShapeState& st = s.shapes[i];
    if (!o) {
      o = w.Instantiate(st.templateName, st.pos, st.rot, nullptr);
      if (!o) continue;
      o->SetParent(lm.gameObject(), true);
    }
    Player* p = o->GetComponent<Player>();
    if (p) w.StopRoutines(p);  // a removal under way belongs to another moment
    if (o->activeSelf() != st.onBoard) o->SetActive(st.onBoard);
    o->SetName(st.name);
    // An off-board shape needs only its name and its place, which keeps later indexes aligned.
    if (!st.onBoard) continue;
    // The body's switches first: changing one lets the physics take over from where the object
    // stands, so the pose set after it is the one the body is moved to.
    auto* rb = o->GetComponent<Rigidbody>();
    if (rb) rb->SetUseGravity(st.gravity);
    o->SetPosition(st.pos);
    o->SetRotation(st.rot);
    if (auto* a = o->GetComponent<Animator>()) a->Resume(st.animState, st.animTime, st.animFinished);
    if (rb) {
      rb->SetVelocity(st.velocity);
      rb->SetAngularVelocity(st.angularVelocity);
    }
    if (p) {
      p->isMature = st.mature;
      p->objectRemoved = false;
      p->canMakeChildren = st.canMakeChildren;
      // ClearHashtable sends the shapes no message, so each is told here.
      p->CancelMouse();
    }
  }

  lm.currentLevel = s.level;
  lm.prevLevel = s.level;
  lm.timer = s.timer;
  lm.initTimer = s.initTimer;
  lm.moves = s.moves;
  lm.initMoves = s.initMoves;
  lm.prevMoves = s.prevMoves;
  lm.noBonus = s.noBonus;
  gm.considerTimer = s.considerTimer;
  gm.combo = s.combo;
  gm.moveDelay = s.moveDelay;
  gm.moveDetected = s.moveDetected;
  gm.nextNameNumber = s.nextNameNumber;
  Player::dontCreate = s.dontCreate;
  if (gm.scoreManager) gm.scoreManager->moveScore = 0;
}

void HintBoard::Frame() {
  Scope scope(*this);
  app_->Frame();
  ++frame_;
}

// True only when exactly one move was spent: 5 left before and 4 after. The early returns run no
// frame, but a drag that spends no move still advances the copy by three.
bool HintBoard::Launch(int index, float dx, float dz, float force) {
  const auto& children = gm_->levelManager->gameObject()->children();
  if (index < 0 || index >= static_cast<int>(children.size())) return false;
  GameObject* o = children[static_cast<size_t>(index)];
  Player* p = o->GetComponent<Player>();
  if (!p || !o->activeInHierarchy()) return false;
  const int before = MovesLeft();
  Scope scope(*this);
  std::string error;
  const std::optional<AimDrag> drag = p->DragFor(glm::vec3(dx, 0.f, dz), force, error);
  if (!drag) return false;
  // Finger 9, as the scenario runner's launch: down on the shape, one move, up; three frames.
  app_->touches().Down(9, drag->down);
  app_->touches().Move(9, drag->to);
  app_->touches().Up(9, drag->to);
  for (int i = 0; i < 3; ++i) app_->Frame();
  frame_ += 3;
  return MovesLeft() == before - 1;
}

std::vector<BoardShape> HintBoard::Shapes() const {
  std::vector<BoardShape> out;
  int i = 0;
  for (const GameObject* c : gm_->levelManager->gameObject()->children()) {
    // Counts inactive children too, so the index fits Launch and ShapeName: with child 1 inactive,
    // the list holds 0 and 2.
    const int index = i++;
    if (!c->activeInHierarchy()) continue;
    BoardShape s;
    s.index = index;
    // A name without a known kind gives -1.
    s.kind = KindOfName(c->name()).value_or(-1);
    s.pos = c->position();
    if (const Player* p = c->GetComponent<Player>()) {
      s.mature = p->isMature;
      s.removed = p->objectRemoved;
      s.magMultiplier = p->magMultiplier;
    }
    out.push_back(s);
  }
  return out;
}

std::string HintBoard::ShapeName(int index) const {
  const auto& ch = gm_->levelManager->gameObject()->children();
  return index >= 0 && index < static_cast<int>(ch.size()) ? ch[static_cast<size_t>(index)]->name() : std::string();
}

bool HintBoard::Running() const { return gm_->gameState == GameState::running; }
bool HintBoard::Won() const { return gm_->gameState == GameState::winning; }

// The move bookkeeping counts as motion even when all shapes are still. After that, one active
// body faster than 0.8 is enough; exactly 0.8 is settled.
bool HintBoard::Moving() const {
  if (gm_->moveDetected || gm_->moveDelay > 0.f) return true;
  for (const GameObject* c : gm_->levelManager->gameObject()->children()) {
    if (!c->activeInHierarchy()) continue;
    const auto* rb = c->GetComponent<Rigidbody>();
    if (rb && glm::length(rb->velocity()) > kSettleSpeed) return true;
  }
  return false;
}

// Immature shapes and those being removed do not count, so this can be false while Shapes still
// lists some.
bool HintBoard::AnyShooter() const {
  for (const GameObject* c : gm_->levelManager->gameObject()->children()) {
    if (!c->activeInHierarchy()) continue;
    const Player* p = c->GetComponent<Player>();
    if (p && p->isMature && !p->objectRemoved) return true;
  }
  return false;
}

int HintBoard::MovesLeft() const { return gm_->levelManager->moves; }
float HintBoard::TimeLeft() const { return gm_->levelManager->timer; }
int HintBoard::ActiveCount() const { return gm_->levelManager->PolyxObjCount(); }

// Uses the copy's own camera and screen size, the same space its touches are given in; empty
// without a camera.
std::optional<glm::vec2> HintBoard::ScreenOf(const glm::vec3& p) const {
  World& w = app_->world();
  Camera* cam = w.mainCamera();
  if (!cam) return std::nullopt;
  return cam->WorldToScreenPoint(p, w.input().screenSize());
}

glm::vec2 HintBoard::ScreenSize() const { return glm::vec2(app_->world().input().screenSize()); }
float HintBoard::Dt() const { return app_->config().dt; }

}  // namespace polyx
