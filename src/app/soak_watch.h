#pragma once
// What a soak run checks after every frame: the board's bookkeeping, the game's state changes,
// the physics, the shape pool and the player's progress on disk and in memory.
#include "game/game_state.h"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace polyx {

class App;

/// Soak figures, counted over every run of the program in one soak.
struct SoakTally {
  long long frames = 0;       ///< frames played
  long long levelsStarted = 0;  ///< menu -> running
  long long wins = 0;         ///< running -> winning
  long long losses = 0;       ///< running -> lost
  long long restarts = 0;     ///< fresh programs made on the same data folder after the first
  long long saves = 0;        ///< save files seen replaced on disk
};

class SoakWatch {
 public:
  /// `dataDir`: the data folder every run of the program uses. `shapesPerLevel[n - 1]`: how many
  /// shapes level n places (0: it cannot be played); the most of them is the largest board.
  SoakWatch(std::string dataDir, std::vector<int> shapesPerLevel);

  /// A fresh program is about to be made on the data folder: no controller may be left over from
  /// the last one. False with `violation` set otherwise.
  bool BeforeLife(std::string& violation);
  /// The fresh program is made; `lastQuitWasClean` tells whether the one before it quit as the
  /// platform quits an app (its progress was saved) or was simply dropped.
  void BeginLife(App& app, bool lastQuitWasClean);
  /// Checks everything once (after a frame, or after a command acted between frames). Returns
  /// false with a one-line `violation` at the first fault; counts frames only when `afterFrame`.
  bool Check(App& app, bool afterFrame, std::string& violation);

  /// The program is being made afresh on the same data folder.
  void NoteRestart() { ++tally_.restarts; }
  const SoakTally& tally() const { return tally_; }

 private:
  bool CheckState(GameState now, std::string& violation);
  bool CheckLevelStart(std::string& violation);
  bool CheckBoard(App& app, std::string& violation);
  bool CheckPhysics(App& app, std::string& violation);
  bool CheckProgressInMemory(App& app, std::string& violation);
  bool CheckSaveFiles(std::string& violation);

  /// Identity of a file on disk: a replaced file has a new inode, size or time.
  struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp Stamp(const std::string& path);

  std::string dataDir_;              ///< fixed
  std::vector<int> shapesPerLevel_;  ///< fixed; one per level 1..320
  int largestBoard_ = 1;             ///< fixed; the most of shapesPerLevel_, at least 1
  SoakTally tally_;
  std::optional<GameState> lastState_;  ///< empty until the first frame of a program
  bool lifeStarted_ = false;            ///< the current program has run a frame (its saves are loaded)
  std::array<int, 6> peakActive_{};     ///< per kind: the most shapes active at once in this program
  std::vector<int> bestFloor_;          ///< per level 1..320: no best score may fall below this
  std::array<int, 6> collectedFloor_{}; ///< per kind: no counter may fall below this
  std::vector<int> bestOnDisk_;         ///< the score file's values when last checked (320, or empty)
  std::array<int, 6> collectedOnDisk_{};  ///< the counter file's values when last checked
  FileStamp scoreStamp_, achStamp_;     ///< the files as last checked
};

}  // namespace polyx
