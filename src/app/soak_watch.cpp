/*
 * Holds a running game to a set of rules by comparing what it shows now with what earlier checks
 * saw. BeforeLife, then BeginLife, then repeated Check calls cover each program made on the data
 * folder. Check runs its tests in a fixed order and stops at the first that fails, whose message
 * is the one reported. Progress is tracked twice, as floors for the values in memory and as the
 * values last read from the files, and both carry over from one program to the next. Only
 * BeginLife lowers the floors, after a program that was dropped.
 */
#include "app/soak_watch.h"

#include "game/game_manager.h"
#include "levels/kind.h"
#include "levels/level_manager.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/scene/rigidbody.h"
#include "progress/save_files.h"
#include "progress/score_manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace polyx {

namespace {

// Levels count from 1 and the vectors from 0, so level n sits at index n - 1 and level 320 at
// index 319.
constexpr int kPlayedLevels = 320;

// False for infinities as well as NaN, in any of the three components.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// The state changes the game allows; staying in a state is no change.
bool Allowed(GameState from, GameState to) {
  // Checks sample the state, so a level left and started again between two of them shows as
  // running to running and lands here.
  if (from == to) return true;
  if (to == GameState::menu) return true;  // every way out of a level passes through menu
  switch (from) {
    case GameState::menu: return to == GameState::running;
    case GameState::running: return to == GameState::paused || to == GameState::lost || to == GameState::winning;
    case GameState::paused: return to == GameState::running;
    case GameState::lost:
    case GameState::winning: return false;
  }
  return false;
}

}  // namespace

SoakWatch::SoakWatch(std::string dataDir, std::vector<int> shapesPerLevel)
    : dataDir_(std::move(dataDir)), shapesPerLevel_(std::move(shapesPerLevel)), bestFloor_(kPlayedLevels, 0) {
  // Resizing comes before the maximum is taken: a short list is padded with zeros, and entries
  // past level 320 cannot raise largestBoard_.
  shapesPerLevel_.resize(kPlayedLevels, 0);
  for (int n : shapesPerLevel_) largestBoard_ = std::max(largestBoard_, n);
}

SoakWatch::FileStamp SoakWatch::Stamp(const std::string& path) {
  struct stat st {};
  FileStamp s;
  // Any failure of stat gives the default stamp, so a file that cannot be examined compares equal
  // to one that is absent.
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.inode = st.st_ino;
  s.size = st.st_size;
  // Seconds and nanoseconds are joined into one number, so two writes within the same second can
  // still differ: 2 s and 5 ns become 2000000005.
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
  return s;
}

bool SoakWatch::BeforeLife(std::string& violation) {
  if (GameManager::instance) {
    violation = "the game controller of the previous run is still the shared instance";
    return false;
  }
  return true;
}

// Forgets what belonged to the previous program but keeps the progress floors. After a clean quit
// they stay as they are, so the new program must come up with at least the progress the old one
// held in memory.
void SoakWatch::BeginLife(App& app, bool lastQuitWasClean) {
  lastState_.reset();
  lifeStarted_ = false;
  peakActive_.fill(0);
  std::string ignored;
  // Brings the on-disk values up to date before they may become the new floors below.
  CheckSaveFiles(ignored);
  // Example: a best score of 900 in memory with 700 in the file lowers the floor to 700, so the
  // next program may load 700 without a violation. With no score file loaded so far the floors
  // drop to 0.
  if (!lastQuitWasClean) {
    // Dropped without its quit handling: only what reached the disk must survive.
    for (int i = 0; i < kPlayedLevels; ++i)
      bestFloor_[static_cast<size_t>(i)] = bestOnDisk_.empty() ? 0 : bestOnDisk_[static_cast<size_t>(i)];
    collectedFloor_ = collectedOnDisk_;
  }
}

bool SoakWatch::Check(App& app, bool afterFrame, std::string& violation) {
  if (afterFrame) {
    ++tally_.frames;
    lifeStarted_ = true;
  }
  // A command can act before the first frame, when the saves are not loaded yet; comparing
  // progress then would report a loss that did not happen.
  if (!lifeStarted_) return true;
  GameManager* gm = GameManager::instance;
  if (!gm) {
    violation = "no game controller is the shared instance";
    return false;
  }
  if (&gm->world() != &app.world()) {
    violation = "the shared game controller belongs to another run of the program";
    return false;
  }
  // Order matters: CheckBoard establishes that there is a level manager, while CheckState runs
  // ahead of it and so has to cope with a null one itself.
  return CheckState(gm->gameState, violation) && CheckBoard(app, violation) && CheckPhysics(app, violation) &&
         CheckProgressInMemory(app, violation) && CheckSaveFiles(violation);
}

bool SoakWatch::CheckState(GameState now, std::string& violation) {
  // The first check of a program has no earlier state to compare with, so it only demands menu and
  // records it.
  if (!lastState_) {
    if (now != GameState::menu) {
      violation = std::string("the first frame left the game in ") + GameStateName(now) + ", not menu";
      return false;
    }
    lastState_ = now;
    return true;
  }
  const GameState was = *lastState_;
  if (!Allowed(was, now)) {
    violation = std::string("the game went from ") + GameStateName(was) + " to " + GameStateName(now);
    return false;
  }
  if (was != now) {
    // Seen only at the check where running first follows menu, which is the one moment the board
    // can be compared with the level's file.
    if (was == GameState::menu && now == GameState::running) {
      ++tally_.levelsStarted;
      if (!CheckLevelStart(violation)) return false;
    }
    if (now == GameState::winning) ++tally_.wins;
    if (now == GameState::lost) ++tally_.losses;
  }
  lastState_ = now;
  return true;
}

// A level is built in the frame it starts in, before any contact can clear or breed a shape: the
// board then holds exactly the shapes of its file.
bool SoakWatch::CheckLevelStart(std::string& violation) {
  const LevelManager* lm = GameManager::instance->levelManager;
  // Without a level manager or with a level outside 1 to 320 there is no count to compare, and the
  // range test keeps the index below valid. CheckBoard reports the missing manager.
  if (!lm || lm->currentLevel < 1 || lm->currentLevel > kPlayedLevels) return true;
  const int want = shapesPerLevel_[static_cast<size_t>(lm->currentLevel - 1)];
  const int have = lm->PolyxObjCount();
  if (have != want) {
    violation = "level " + std::to_string(lm->currentLevel) + " started with " + std::to_string(have) +
                " shapes, but its file places " + std::to_string(want);
    return false;
  }
  return true;
}

// Recounts the shapes from the object tree and compares them with the counters the level manager
// keeps for itself. Its children are the whole pool, inactive shapes included.
bool SoakWatch::CheckBoard(App& app, std::string& violation) {
  GameManager* gm = GameManager::instance;
  LevelManager* lm = gm->levelManager;
  if (!lm) {
    violation = "the game controller has no level manager";
    return false;
  }
  // Must pass before the loop below, which indexes the counters by kind.
  if (lm->regGObjInt.size() != static_cast<size_t>(kKindCount)) {
    violation = "the level manager counts " + std::to_string(lm->regGObjInt.size()) + " kinds, not 6";
    return false;
  }
  std::array<int, kKindCount> active{}, pooled{};
  for (GameObject* c : lm->gameObject()->children()) {
    const int k = lm->KindSlot(c->name());
    if (k < 0) {
      violation = "the level manager holds '" + c->name() + "', which is no shape";
      return false;
    }
    ++pooled[static_cast<size_t>(k)];
    if (c->activeInHierarchy()) ++active[static_cast<size_t>(k)];
  }
  // The board holds at most the overpopulation limit (breeding stops there) or a whole level.
  const int poolBound = std::max(gm->maxPolyxObj, largestBoard_);
  // The bound applies to each kind alone, because a full board could be all of one kind. With a
  // limit of 100 and a largest level of 40 shapes, each kind may have up to 100 pooled.
  for (int k = 0; k < kKindCount; ++k) {
    const size_t i = static_cast<size_t>(k);
    if (lm->regGObjInt[i] != active[i]) {
      violation = "the " + lm->regGObjString[i] + " counter says " + std::to_string(lm->regGObjInt[i]) +
                  " but " + std::to_string(active[i]) + " are active";
      return false;
    }
    if (pooled[i] > poolBound) {
      violation = "the pool holds " + std::to_string(pooled[i]) + " " + lm->regGObjString[i] +
                  " shapes, more than the " + std::to_string(poolBound) + " the largest board needs";
      return false;
    }
    peakActive_[i] = std::max(peakActive_[i], active[i]);
  }
  return true;
}

bool SoakWatch::CheckPhysics(App& app, std::string& violation) {
  for (GameObject* o : app.world().objects()) {
    // Destroyed objects can still be listed in the world, and their values no longer matter.
    if (o->destroyed()) continue;
    if (!Finite(o->position())) {
      violation = "'" + o->name() + "' has a position that is not a number";
      return false;
    }
    if (auto* rb = o->GetComponent<Rigidbody>()) {
      if (!Finite(rb->velocity()) || !Finite(rb->angularVelocity())) {
        violation = "'" + o->name() + "' has a velocity that is not a number";
        return false;
      }
    }
  }
  return true;
}

bool SoakWatch::CheckProgressInMemory(App& app, std::string& violation) {
  const ScoreManager* sm = GameManager::instance->scoreManager;
  if (!sm) {
    violation = "the game controller has no score manager";
    return false;
  }
  // Both sizes are checked first because the loops below index without bounds checks.
  if (sm->score_data.size() < static_cast<size_t>(kPlayedLevels) || sm->ach_data.size() != 6u) {
    violation = "the score manager holds " + std::to_string(sm->score_data.size()) + " best scores and " +
                std::to_string(sm->ach_data.size()) + " counters";
    return false;
  }
  for (int i = 0; i < kPlayedLevels; ++i) {
    const size_t k = static_cast<size_t>(i);
    const int v = sm->score_data[k].world_record;
    // An equal score passes and a higher one becomes the new floor: after 500 then 650, a later
    // 600 is a violation.
    if (v < bestFloor_[k]) {
      violation = "the best score of level " + std::to_string(i + 1) + " went down from " +
                  std::to_string(bestFloor_[k]) + " to " + std::to_string(v);
      return false;
    }
    bestFloor_[k] = v;
  }
  for (size_t k = 0; k < 6u; ++k) {
    const int v = sm->ach_data[k].collected;
    if (v < collectedFloor_[k]) {
      violation = "collection counter " + std::to_string(k) + " went down from " + std::to_string(collectedFloor_[k]) +
                  " to " + std::to_string(v);
      return false;
    }
    collectedFloor_[k] = v;
  }
  return true;
}

// Stamps both files each time but parses one only when its stamp has changed, which keeps a check
// after every frame cheap.
bool SoakWatch::CheckSaveFiles(std::string& violation) {
  const FileStamp score = Stamp(SaveFilePath(dataDir_, kScoreFileName));
  if (!(score == scoreStamp_)) {
    // The file's first appearance is not counted as a save, since nothing was there to replace.
    if (scoreStamp_.exists) ++tally_.saves;
    // The stamp is taken before the file is read. Should the file be replaced in between, the next
    // check sees a different stamp and reads it again.
    scoreStamp_ = score;
    const SaveFileLoad<ScoreData> load = LoadScoreFile(dataDir_);
    if (load.status == SaveFileStatus::kUnreadable) {
      violation = "the score file does not load: " + load.reason;
      return false;
    }
    // A missing file is normal until one has been loaded; a filled bestOnDisk_ is the sign that
    // one was.
    if (load.status == SaveFileStatus::kMissing && !bestOnDisk_.empty()) {
      violation = "the score file has gone";
      return false;
    }
    if (load.status == SaveFileStatus::kLoaded) {
      // Starting from zeros lets the first load pass through the same comparison as later ones.
      if (bestOnDisk_.empty()) bestOnDisk_.assign(kPlayedLevels, 0);
      for (size_t i = 0; i < static_cast<size_t>(kPlayedLevels); ++i) {
        if (load.records[i].world_record < bestOnDisk_[i]) {
          violation = "the score file's best score of level " + std::to_string(i + 1) + " went down from " +
                      std::to_string(bestOnDisk_[i]) + " to " + std::to_string(load.records[i].world_record);
          return false;
        }
        bestOnDisk_[i] = load.records[i].world_record;
      }
    }
  }
  const FileStamp ach = Stamp(SaveFilePath(dataDir_, kAchFileName));
  if (!(ach == achStamp_)) {
    if (achStamp_.exists) ++tally_.saves;
    // Kept before the stamp is overwritten. The counters are a fixed array that has no empty
    // state, so the old stamp has to tell whether the file was there.
    const bool existed = achStamp_.exists;
    achStamp_ = ach;
    const SaveFileLoad<AchData> load = LoadAchFile(dataDir_);
    if (load.status == SaveFileStatus::kUnreadable) {
      violation = "the counter file does not load: " + load.reason;
      return false;
    }
    if (load.status == SaveFileStatus::kMissing && existed) {
      violation = "the counter file has gone";
      return false;
    }
    if (load.status == SaveFileStatus::kLoaded) {
      for (size_t k = 0; k < 6u; ++k) {
        if (load.records[k].collected < collectedOnDisk_[k]) {
          violation = "the counter file's counter " + std::to_string(k) + " went down from " +
                      std::to_string(collectedOnDisk_[k]) + " to " + std::to_string(load.records[k].collected);
          return false;
        }
        collectedOnDisk_[k] = load.records[k].collected;
      }
    }
  }
  return true;
}

}  // namespace polyx
