/*
 * Holds best scores and collection counters in memory and derives totals and the highest
 * selectable level from them. Invoke maps a name to an Add method, which raises one counter and
 * marks the counters unsaved. The high-score accessors pick their record through levelManager, so
 * it must be set before either is called.
 */
#include "progress/score_manager.h"

#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/field_visitor.h"
#include "platform/core/handler_table.h"

#include <algorithm>
#include <climits>

namespace polyx {

void ScoreManager::Reflect(FieldVisitor& v) {
  v.Ref("levelManager", levelManager);
}

bool ScoreManager::Invoke(std::string_view name, const Value& arg) {
  static const HandlerTable<ScoreManager> table{
      {"AddCube", Handler(&ScoreManager::AddCube)},       {"AddCone", Handler(&ScoreManager::AddCone)},
      {"AddSphere", Handler(&ScoreManager::AddSphere)},   {"AddCylinder", Handler(&ScoreManager::AddCylinder)},
      {"AddCapsule", Handler(&ScoreManager::AddCapsule)}, {"AddDiamond", Handler(&ScoreManager::AddDiamond)},
  };
  return table.Call(*this, name, arg);
}

void ScoreManager::Start() {
  // Nothing in this game fills the second copy; it starts empty on every run.
  for (ScoreData& s : cloud_score_data) s.world_record = 0;
  for (AchData& a : cloud_ach_data) a.collected = 0;
}

int ScoreManager::GetHiScore() const {
  return score_data[static_cast<size_t>(levelManager->currentLevel - 1)].world_record;
}

// Unlike Add, this sets no unsaved flag; SaveScore writes only once data_save_dirty is set
// elsewhere.
void ScoreManager::SetHiScore(int score) {
  score_data[static_cast<size_t>(levelManager->currentLevel - 1)].world_record = score;
}

int ScoreManager::GameScore() const {
  const size_t n = std::min<size_t>(score_data.size(), 320);
  // 64 bits hold 320 int records without overflow, so one clamp at the end suffices.
  long long sum = 0;
  for (size_t i = 0; i < n; ++i) sum += score_data[i].world_record;
  return ClampScoreSum(sum);
}

int ScoreManager::ClampScoreSum(long long sum) {
  // A save file edited by hand can hold huge records; their sum must not wrap around.
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void ScoreManager::ComputeLastClearedLevel() {
  lastClearedLevel = 1;
  for (size_t i = 0; i <= 319 && i < score_data.size(); ++i) {
    // A zero or negative record ends the run, even if later levels were won.
    if (!(score_data[i].world_record > 0)) break;
    // Records 50, 20, 0 give 2, then 3, then stop; at i = 319 the clamp turns 321 into 320.
    lastClearedLevel = std::clamp(static_cast<int>(i) + 2, 1, 320);
  }
}

int ScoreManager::achSuma() const {
  int sum = 0;
  for (const AchData& a : ach_data) sum += a.collected;
  return sum;
}

// The index is unchecked: kind must be 0 to 5.
void ScoreManager::Add(int kind) {
  ach_data[static_cast<size_t>(kind)].collected += 1;
  GameManager::ach_save_dirty = true;
}

}  // namespace polyx
