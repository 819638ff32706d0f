#pragma once
// Integers and reals in a range from a random engine's bits, the same on every build.
//
// The engines (std::mt19937, std::mt19937_64) are fully specified by the standard, but the
// distributions are not: two standard libraries draw different integers from the same bits, so a
// seed would give other kinds in a browser than on the desktop. These functions are the mapping of
// the desktop build's library (GCC 12's libstdc++) written out, so the stored relabellings and
// solutions keep their meaning everywhere; tests check them against std::uniform_*_distribution.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace polyx {

namespace uniform_detail {

/// The engine's bits; the engines we use run over the whole of 32 or 64 bits from 0.
template <class Engine>
constexpr int EngineBits() {
  static_assert(Engine::min() == 0, "an engine starting at 0");
  constexpr uint64_t range = static_cast<uint64_t>(Engine::max() - Engine::min());
  static_assert(range == 0xFFFFFFFFull || range == ~0ull, "an engine of 32 or 64 full bits");
  return range == 0xFFFFFFFFull ? 32 : 64;
}

/// The high and low halves of the 128-bit product a * b.
inline void Multiply64(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
  const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32, bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  low = (middle << 32) | (ll & 0xFFFFFFFFu);
  high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
}

/// An integer in [0, span) for 0 < span <= the engine's range, by multiplying a draw by the span
/// and keeping the high word, rejecting the few low words that would make some values likelier.
template <class Engine>
uint64_t Below(Engine& engine, uint64_t span) {
  if constexpr (EngineBits<Engine>() == 32) {
    const uint32_t range = static_cast<uint32_t>(span);
    uint64_t product = static_cast<uint64_t>(engine()) * range;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < range) {
      const uint32_t threshold = static_cast<uint32_t>(-range) % range;
      while (low < threshold) {
        product = static_cast<uint64_t>(engine()) * range;
        low = static_cast<uint32_t>(product);
      }
    }
    return product >> 32;
  } else {
    uint64_t high = 0, low = 0;
    Multiply64(static_cast<uint64_t>(engine()), span, high, low);
    if (low < span) {
      const uint64_t threshold = (0 - span) % span;
      while (low < threshold) Multiply64(static_cast<uint64_t>(engine()), span, high, low);
    }
    return high;
  }
}

/// An integer in [0, range] (range may exceed the engine's: then draws are stacked).
template <class Engine>
uint64_t UpTo(Engine& engine, uint64_t range) {
  constexpr uint64_t engineRange = EngineBits<Engine>() == 32 ? 0xFFFFFFFFull : ~0ull;
  if (engineRange > range) return Below(engine, range + 1);
  if constexpr (EngineBits<Engine>() == 32) {
    if (engineRange == range) return static_cast<uint64_t>(engine());
    // range = (engineRange + 1) * high + low, each part drawn in turn.
    constexpr uint64_t step = engineRange + 1;
    uint64_t result = 0, base = 0;
    do {
      base = step * UpTo(engine, range / step);
      result = base + static_cast<uint64_t>(engine());
    } while (result > range || result < base);
    return result;
  } else {
    return static_cast<uint64_t>(engine());  // the whole of 64 bits
  }
}

}  // namespace uniform_detail

/// An integer in [lo, hi] (both ends possible; lo <= hi), as the desktop build's
/// std::uniform_int_distribution<Int>(lo, hi) draws it from the same engine.
template <class Int, class Engine>
Int UniformInt(Engine& engine, Int lo, Int hi) {
  static_assert(std::is_integral_v<Int> && sizeof(Int) <= 8);
  const uint64_t range = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
  return static_cast<Int>(static_cast<uint64_t>(lo) + uniform_detail::UpTo(engine, range));
}

/// A real in [0, 1), as the desktop build's std::generate_canonical<Real, digits> makes it.
template <class Real, class Engine>
Real UniformCanonical(Engine& engine) {
  static_assert(std::is_floating_point_v<Real>);
  constexpr int bits = uniform_detail::EngineBits<Engine>();
  constexpr int digits = std::numeric_limits<Real>::digits;
  constexpr int draws = std::max(1, (digits + bits - 1) / bits);
  const Real perDraw = bits == 32 ? Real(4294967296.0) : Real(18446744073709551616.0);
  Real sum = 0, scale = 1;
  for (int k = 0; k < draws; ++k) {
    sum += static_cast<Real>(engine()) * scale;
    scale *= perDraw;
  }
  const Real result = sum / scale;
  return result >= Real(1) ? std::nextafter(Real(1), Real(0)) : result;
}

/// A real in [lo, hi), as the desktop build's std::uniform_real_distribution<Real>(lo, hi).
template <class Real, class Engine>
Real UniformReal(Engine& engine, Real lo, Real hi) {
  return UniformCanonical<Real>(engine) * (hi - lo) + lo;
}

}  // namespace polyx
