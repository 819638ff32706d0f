#pragma once

#include <cstdint>

namespace polyx {

/// One level's best score: the record of the score save file "/sound.dat".
struct ScoreData {
  /// The best total reached on the level; 0 means never won with a positive total. Never goes down.
  std::int32_t world_record = 0;
};

/// One shape kind's collection counter: the record of the counter save file "/audio.dat".
struct AchData {
  /// How many shapes of the kind the player has cleared, over all levels and attempts. No cap.
  std::int32_t collected = 0;
};

}  // namespace polyx
