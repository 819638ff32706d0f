#pragma once
// The game's one general random generator; seedable so that runs can be repeated.
#include <cstdint>
#include <random>

#include "platform/util/uniform.h"

namespace polyx {

class Random {
 public:
  explicit Random(uint64_t seed = 5489u) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  /// An int in [lo, hiExclusive); lo when the range is empty.
  int Range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    return UniformInt(engine_, lo, hiExclusive - 1);
  }
  /// A float in [lo, hi] (both ends possible).
  float Range(float lo, float hi) {
    if (hi <= lo) return lo;
    return lo + (hi - lo) * Value();
  }
  /// A float in [0, 1].
  float Value() { return static_cast<float>(engine_() >> 8) / static_cast<float>((1u << 24) - 1); }

 private:
  std::mt19937 engine_;
};

}  // namespace polyx
