#pragma once
// The player's progress: best score per level, collection counter per kind, the score of the
// level being played and the highest level the player may choose.
#include "platform/core/component.h"
#include "progress/score_records.h"

#include <string>
#include <vector>

namespace polyx {

class LevelManager;

class ScoreManager : public Behaviour {
 public:
  const char* TypeName() const override { return "ScoreManager"; }
  void Reflect(FieldVisitor& v) override;
  bool Invoke(std::string_view name, const Value& arg) override;
  void Start() override;
  /// Leaving the app (quit, or losing focus, after which a phone may end it without notice)
  /// writes both save files when they hold unsaved changes.
  void OnApplicationQuit() override;
  void OnApplicationFocus(bool focus) override;

  /// Number of best-score records kept (and saved); only the first 320 are ever played.
  static constexpr int maxLevels = 8192;

  LevelManager* levelManager = nullptr;  ///< scene; its currentLevel picks the record of Get/SetHiScore
  std::vector<ScoreData> score_data = std::vector<ScoreData>(maxLevels);  ///< index = level - 1; never empty slots
  std::vector<AchData> ach_data = std::vector<AchData>(6);                ///< index = kind index
  std::vector<ScoreData> cloud_score_data = std::vector<ScoreData>(maxLevels);  ///< second copy, for merging
  std::vector<AchData> cloud_ach_data = std::vector<AchData>(6);                ///< second copy, for merging
  int lastClearedLevel = 0;  ///< highest selectable level; 1 to 320 once the scores are loaded
  int levelScore = 0;        ///< points banked in the level being played
  int moveScore = 0;         ///< points of the current move, not yet banked

  /// Best score of the current level (currentLevel 1 to 320).
  int GetHiScore() const;
  /// Stores `score` as the current level's best, unconditionally; the caller compares first.
  void SetHiScore(int score);
  /// Sum of the best scores of levels 1 to 320.
  int GameScore() const;
  /// A sum of best scores kept within an int (records read from a file may be huge).
  static int ClampScoreSum(long long sum);
  /// Recomputes lastClearedLevel from score_data: 1 + the run of won levels from level 1, at most 320.
  void ComputeLastClearedLevel();

  /// Collection counters by kind; each Add raises one by 1 and marks the counters unsaved.
  int GetCube() const { return ach_data[0].collected; }
  int GetCone() const { return ach_data[1].collected; }
  int GetSphere() const { return ach_data[2].collected; }
  int GetCylinder() const { return ach_data[3].collected; }
  int GetCapsule() const { return ach_data[4].collected; }
  int GetDiamond() const { return ach_data[5].collected; }
  void AddCube() { Add(0); }
  void AddCone() { Add(1); }
  void AddSphere() { Add(2); }
  void AddCylinder() { Add(3); }
  void AddCapsule() { Add(4); }
  void AddDiamond() { Add(5); }
  /// Sum of every collection counter.
  int achSuma() const;
  /// Counter of kind index k (0 to 5).
  int Collected(int k) const { return ach_data[static_cast<size_t>(k)].collected; }

  // --- save files (score_saving.cpp) --------------------------------------------------------
  /// Reads the best scores from the data folder's "/sound.dat" into score_data (all 0 when there
  /// is none, or when it is unreadable and was set aside), then derives lastClearedLevel. Never
  /// writes a file; leaves the change flags alone.
  void LoadScore();
  /// Reads the collection counters from "/audio.dat" into ach_data, as LoadScore.
  void LoadAch();
  /// Writes score_data to "/sound.dat" when data_save_dirty is set, replacing the old file only
  /// once the new one is whole on disk; clears the flag only after that succeeded.
  void SaveScore();
  /// The same for ach_data, "/audio.dat" and ach_save_dirty.
  void SaveAch();
  /// Keeps the larger of each local and second-copy best score, updates the game score and
  /// lastClearedLevel, and saves when a local record rose.
  void mergeScore();
  /// Keeps the larger of each local and second-copy counter, then saves when they changed.
  void mergeAch();
  /// Why the last load found a file unusable (it was set aside), or empty.
  std::string loadProblem;
  /// A save file that could not be read nor moved aside is never written over in this run: the
  /// save point logs an error instead, and what the file holds can still be recovered.
  bool scoreFileHeld = false;
  bool achFileHeld = false;

 private:
  void Add(int kind);
};

}  // namespace polyx
