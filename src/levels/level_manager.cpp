/*
 * Sets up each attempt at a level, runs its clock and counts the shapes of each kind on the board.
 * Start fills the limits table and sizes the counters, so it has to run before a level is started
 * or a shape is counted. StartLevel resets frame, scores and limits, then loadLevel reads the
 * layout and passes each shape to CreateObject under a freshly drawn kind. Shapes are children of
 * this object and are switched off instead of destroyed, which makes them the pool for later
 * levels. CreateObject leaves the counters alone; they change through polyxObjPlus and
 * polyxObjMinus, and Solvable judges the board from them alone.
 */
#include "levels/level_manager.h"

#include "game/game_manager.h"
#include "levels/kind.h"
#include "levels/level_file.h"
#include "platform/core/field_visitor.h"
#include "platform/core/handler_table.h"
#include "platform/core/world.h"
#include "platform/scene/collider.h"
#include "platform/scene/rigidbody.h"
#include "platform/storage/resources.h"
#include "progress/score_manager.h"
#include "services/ad_points.h"

namespace polyx {

void LevelManager::Reflect(FieldVisitor& v) {
  v.Ref("scoreManager", scoreManager);
  v.Ref("timerWatchGO", timerWatchGO);
  v.Field("polyxObject", polyxObject);
  v.Field("currentLevel", currentLevel);
}

bool LevelManager::Invoke(std::string_view name, const Value& arg) {
  // Built at the first call and shared by all instances; the target object is passed in with each
  // call.
  static const HandlerTable<LevelManager> table{
      {"ClearTheBoard", Handler(&LevelManager::ClearTheBoard)},
  };
  return table.Call(*this, name, arg);
}

void LevelManager::Start() {
  noBonus = false;
  stuckCounter = 0;
  InitLevelData(level_data);
  // Counter k, prefix k and template k belong together, so both lists are rebuilt from polyxObject
  // in its order.
  regGObjInt.assign(polyxObject.size(), 0);
  regGObjString.clear();
  for (const std::string& t : polyxObject) regGObjString.push_back(t.substr(0, kKindPrefixLength));
}

// Levels count from 1 and records from 0: level 320 reads index 319. The index is not checked, so
// currentLevel must already be in range.
float LevelManager::GetLevelTime() const { return level_data[static_cast<size_t>(currentLevel - 1)].timer; }
int LevelManager::GetLevelMoves() const { return level_data[static_cast<size_t>(currentLevel - 1)].moves; }

bool LevelManager::StartLevel(int level) {
  GameManager* gm = GameManager::instance;
  // Three starts of level 7 in a row give 0, 1 and 2; prevLevel begins at -1, so the first start
  // counts as a new level.
  if (level == prevLevel) stuckCounter += 1;
  else stuckCounter = 0;
  prevLevel = level;

  // The frame back in place: the time-out may have dropped it.
  if (gm->frameGO) {
    gm->frameGO->SetPosition(gm->frameInitPosition);
    gm->frameGO->SetRotation(gm->frameInitRotation);
    if (auto* rb = gm->frameGO->GetComponent<Rigidbody>()) {
      rb->SetKinematic(true);
      rb->SetVelocity(glm::vec3(0.f));
      rb->SetAngularVelocity(glm::vec3(0.f));
    }
  }
  for (Collider* c : {gm->framec4, gm->framec3, gm->framec2, gm->framec1})
    if (c) c->SetEnabled(true);
  if (gm->frameGO) gm->frameGO->SetActive(true);

  gm->_levelScore = 0;
  scoreManager->levelScore = 0;
  scoreManager->moveScore = 0;

  const LevelData& d = level_data[static_cast<size_t>(level - 1)];
  timer = d.timer;
  moves = d.moves;
  noBonus = false;
  // Reward point: a rewarded retry runs with the advertising manager's allowance instead.
  ads::RewardPointOfStartLevel(*this);
  // Copied after the reward point, so these hold the limits the attempt really starts with.
  initTimer = timer;
  initMoves = moves;

  gm->considerTimer = true;
  prevMoves = 0;
  gm->combo = 0;

  levelToLoad = level;
  const int placed = loadLevel();

  if (timerWatchGO) {
    // Off and on again forces a new activation even when the watch is already showing.
    timerWatchGO->SetActive(false);
    timerWatchGO->SetActive(true);
  }
  if (placed == 0) {
    // An empty board would be judged won at the first settled frame and store a best score.
    world().log().Error("level " + std::to_string(level) + " (" + LevelResourceName(level) +
                        ") is missing or places no shape; it cannot be played");
    return false;
  }
  return true;
}

int LevelManager::loadLevel() {
  const int n = static_cast<int>(polyxObject.size());
  // The kind order of this load: one random one-to-one relabelling of the whole layout.
  std::vector<int> rndList;
  for (int i = 0; i < n; ++i) rndList.push_back(i);
  polyxObjectRnd.assign(static_cast<size_t>(n), std::string());
  // Each drawn entry leaves the list, so two kinds of the file never merge into one. Drawing i = 2
  // twice puts template 2 in slot 0 and template 3 in slot 1, because the list is then 0, 1, 3, 4,
  // 5.
  for (int j = 0; !rndList.empty(); ++j) {
    const int i = world().random().Range(0, static_cast<int>(rndList.size()));
    polyxObjectRnd[static_cast<size_t>(j)] = polyxObject[static_cast<size_t>(rndList[static_cast<size_t>(i)])];
    rndList.erase(rndList.begin() + i);
  }

  const std::string name = LevelResourceName(levelToLoad);
  const std::optional<std::string> text = world().resources().LoadText(name);
  if (!text) return 0;
  const LevelFile file = ReadLevelFile(*text, name);
  for (const std::string& e : file.errors) world().log().Error(e);
  int placed = 0;
  for (const LevelShape& s : file.shapes) {
    // The file's kind follows kKindPrefixes while the slots follow polyxObject, so they are
    // matched by prefix, not by number.
    const int l = KindSlot(std::string(kKindPrefixes[static_cast<size_t>(s.kind)]));
    if (l < 0) continue;
    CreateObject(polyxObjectRnd[static_cast<size_t>(l)], s.position);
    ++placed;
  }
  return placed;
}

glm::vec3 LevelManager::getVector3(const std::string& rString) const {
  return ParsePositionLine(rString).value_or(glm::vec3(0.f));
}

void LevelManager::CreateObject(const std::string& obj, const glm::vec3& pos) {
  const std::string prefix = obj.substr(0, kKindPrefixLength);
  for (GameObject* child : gameObject()->children()) {
    if (!child->activeSelf() && child->name().substr(0, kKindPrefixLength) == prefix) {
      // Moved before it is switched on, so whatever runs on activation finds it in its new place.
      child->SetPosition(pos);
      child->SetActive(true);
      return;
    }
  }
  GameObject* o = world().Instantiate(obj, pos, glm::quat(1.f, 0.f, 0.f, 0.f), nullptr);
  if (!o) return;
  // Being a child is what lets the search above and ClearTheBoard find the shape later.
  o->SetParent(gameObject(), true);
  o->SetName(o->name().substr(0, kKindPrefixLength));
}

void LevelManager::ClearTheBoard() {
  if (GameManager::instance->gameState == GameState::running) {
    world().log().Error("Don't call ClearTheBoard while game is running");
    return;
  }
  const std::vector<GameObject*> children = gameObject()->children();
  for (GameObject* child : children) child->SetActive(false);
  // Done last, so the counts end at zero even if a shape counts itself out when switched off.
  PolyxObjCountZero();
}

int LevelManager::KindSlot(const std::string& name) const {
  const std::string prefix = name.substr(0, kKindPrefixLength);
  for (size_t k = 0; k < regGObjString.size(); ++k)
    if (regGObjString[k] == prefix) return static_cast<int>(k);
  return -1;
}

void LevelManager::polyxObjPlus(const std::string& objName) {
  const int k = KindSlot(objName);
  if (k >= 0) regGObjInt[static_cast<size_t>(k)] += 1;
}

void LevelManager::polyxObjMinus(const std::string& objName) {
  const int k = KindSlot(objName);
  if (k >= 0) regGObjInt[static_cast<size_t>(k)] -= 1;
}

int LevelManager::PolyxObjCount() const {
  int sum = 0;
  for (int c : regGObjInt) sum += c;
  return sum;
}

void LevelManager::PolyxObjCountZero() {
  for (int& c : regGObjInt) c = 0;
}

bool LevelManager::Solvable() {
  int total = 0, present = 0, crowded = 0, big = 0;
  for (int c : regGObjInt) {
    total += c;
    if (c >= 1) ++present;
    // big is used below only when exactly one kind is crowded, so a later crowded kind overwriting
    // it does no harm.
    if (c >= 2) { ++crowded; big = c; }
  }
  if (present < 2) return false;
  if (crowded != 1) return true;
  // Every other kind present has exactly one shape here, so rest is the number of singles. With 3
  // singles, 6 of the crowded kind pass and 7 do not. With 2 singles, up to 4 pass plainly, while
  // 5 or 6 pass with the hint shown.
  const int rest = total - big;
  if (rest > 2) return big <= 2 * rest;
  if (big <= 2 * rest) return true;
  // One crowded kind against at most two singles: only a breeding-free finish is left.
  if (GameManager::instance->HardToSolveText) GameManager::instance->HardToSolveText->SetActive(true);
  return big <= 3 * rest;
}

void LevelManager::Update() {
  if (GameManager::instance->gameState != GameState::running) return;
  // The last step may go slightly below zero: 0.01 left and a frame of 0.016 give -0.006, and the
  // next running frame sets 0.
  if (timer > 0.f) timer -= world().time().deltaTime;
  else timer = 0.f;
}

}  // namespace polyx
