// The score manager's two save files: loaded once when the controller starts, written whole at
// the save points and whenever the player leaves the app with unsaved progress.
#include "game/game_manager.h"
#include "platform/core/world.h"
#include "progress/save_files.h"
#include "progress/score_manager.h"

#include <algorithm>

namespace polyx {

namespace {

/// An unusable file has already been moved aside by the loader; the player starts clean and the
/// log says where the old bytes went.
template <typename Record>
bool TakeLoad(World& w, SaveFileLoad<Record>& load, std::vector<Record>& into, std::string& problem, bool& held) {
  held = load.status == SaveFileStatus::kUnreadable && load.left_in_place;
  if (load.status == SaveFileStatus::kLoaded) {
    into = std::move(load.records);
    return true;
  }
  if (load.status == SaveFileStatus::kUnreadable) {
    problem = load.reason;
    w.log().Warning(load.reason);
  }
  return false;
}

}  // namespace

void ScoreManager::LoadScore() {
  lastClearedLevel = 1;
  // A world without a data folder (an in-memory run) has no saves: nothing is read or written.
  SaveFileLoad<ScoreData> load;
  if (!world().dataFolder().empty()) load = LoadScoreFile(world().dataFolder());
  if (!TakeLoad(world(), load, score_data, loadProblem, scoreFileHeld))
    for (ScoreData& s : score_data) s.world_record = 0;
  ComputeLastClearedLevel();
}

void ScoreManager::LoadAch() {
  SaveFileLoad<AchData> load;
  if (!world().dataFolder().empty()) load = LoadAchFile(world().dataFolder());
  if (!TakeLoad(world(), load, ach_data, loadProblem, achFileHeld))
    for (AchData& a : ach_data) a.collected = 0;
}

void ScoreManager::SaveScore() {
  if (!GameManager::data_save_dirty || world().dataFolder().empty()) return;
  if (scoreFileHeld) {
    world().log().Error("best scores not saved: the unreadable score file is kept as it is");
    return;
  }
  const FileResult r = SaveScoreFile(world().dataFolder(), score_data);
  if (!r.ok) {
    // The flag stays set: the next save point tries again, and the old file is still whole.
    world().log().Error("best scores not saved: " + r.error);
    return;
  }
  GameManager::data_save_dirty = false;
}

void ScoreManager::SaveAch() {
  if (!GameManager::ach_save_dirty || world().dataFolder().empty()) return;
  if (achFileHeld) {
    world().log().Error("collection counters not saved: the unreadable counter file is kept as it is");
    return;
  }
  const FileResult r = SaveAchFile(world().dataFolder(), ach_data);
  if (!r.ok) {
    world().log().Error("collection counters not saved: " + r.error);
    return;
  }
  GameManager::ach_save_dirty = false;
}

void ScoreManager::mergeScore() {
  long long sum = 0;
  for (size_t i = 0; i < score_data.size() && i < cloud_score_data.size(); ++i) {
    const int m = std::max(score_data[i].world_record, cloud_score_data[i].world_record);
    score_data[i].world_record = m;
    cloud_score_data[i].world_record = m;
    sum += m;
  }
  if (GameManager* gm = GameManager::instance; gm && ClampScoreSum(sum) != gm->gameScore) {
    gm->gameScore = ClampScoreSum(sum);
    GameManager::data_save_dirty = true;
  }
  ComputeLastClearedLevel();
  SaveScore();
}

void ScoreManager::mergeAch() {
  for (size_t i = 0; i < ach_data.size() && i < cloud_ach_data.size(); ++i) {
    const int m = std::max(ach_data[i].collected, cloud_ach_data[i].collected);
    ach_data[i].collected = m;
    cloud_ach_data[i].collected = m;
  }
  SaveAch();
}

void ScoreManager::OnApplicationQuit() {
  SaveScore();
  SaveAch();
}

void ScoreManager::OnApplicationFocus(bool focus) {
  if (focus) return;
  SaveScore();
  SaveAch();
}

}  // namespace polyx
