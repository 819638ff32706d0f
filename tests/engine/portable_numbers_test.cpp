// The game's own random ranges and float text must give, natively, exactly what the desktop
// build's standard library gives: the stored relabellings, solutions and level files were made
// with it. (On another library these functions keep those results; std's would not.)
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/util/float_text.h"
#include "platform/util/random.h"
#include "platform/util/uniform.h"

namespace polyx {
namespace {

template <class Int, class Engine>
void ExpectSameIntegers(uint64_t seed, Int lo, Int hi, int draws) {
  Engine ours(seed), theirs(seed);
  std::uniform_int_distribution<Int> reference(lo, hi);
  for (int i = 0; i < draws; ++i) {
    ASSERT_EQ(UniformInt(ours, lo, hi), reference(theirs)) << "seed " << seed << " [" << lo << ", " << hi << "] draw " << i;
  }
  ASSERT_EQ(ours(), theirs()) << "the engines must have used the same number of bits";
}

TEST(UniformInt, DrawsWhatTheStandardDistributionDraws) {
  // Small ranges (the game's: kinds, delays, sound variants), ranges that reject often (just over
  // half the engine), the whole engine, negative ends, and 64-bit ranges stacked from 32-bit draws.
  const std::vector<std::pair<long long, long long>> ranges = {
      {0, 0},  {0, 1},       {0, 5},          {10, 19},          {-7, 7},          {0, 2},
      {1200, 4800},          {0, 0x80000000LL}, {-2147483648LL, 2147483647LL},   {0, 0xFFFFFFFFLL},
      {0, 0x1FFFFFFFFLL},    {-5, 0x300000000LL}, {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()}};
  for (uint64_t seed : {1ull, 5489ull, 42ull, 0xDEADBEEFull, 987654321ull}) {
    for (auto [lo, hi] : ranges) {
      ExpectSameIntegers<long long, std::mt19937>(seed, lo, hi, 500);
      ExpectSameIntegers<long long, std::mt19937_64>(seed, lo, hi, 500);
      if (lo >= std::numeric_limits<int>::min() && hi <= std::numeric_limits<int>::max()) {
        ExpectSameIntegers<int, std::mt19937>(seed, static_cast<int>(lo), static_cast<int>(hi), 500);
        ExpectSameIntegers<int, std::mt19937_64>(seed, static_cast<int>(lo), static_cast<int>(hi), 500);
      }
    }
  }
  // Every small range the game asks for, over many seeds.
  for (uint64_t seed = 0; seed < 300; ++seed)
    for (int n = 1; n <= 40; ++n) ExpectSameIntegers<int, std::mt19937>(seed, 0, n - 1, 20);
}

TEST(UniformInt, GameRandomKeepsItsSequence) {
  // The relabelling of a seeded level draws through Random::Range.
  Random random(2024);
  std::mt19937 engine(2024);
  for (int i = 0; i < 2000; ++i) {
    const int n = 1 + i % 9;
    ASSERT_EQ(random.Range(3, 3 + n), std::uniform_int_distribution<int>(3, 2 + n)(engine));
  }
}

TEST(UniformReal, DrawsWhatTheStandardDistributionDraws) {
  for (uint64_t seed : {1ull, 7ull, 5489ull, 123456789ull}) {
    std::mt19937_64 ours(seed), theirs(seed);
    std::mt19937 ours32(seed), theirs32(seed);
    std::uniform_real_distribution<double> wide(-3.0, 11.5);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    std::uniform_real_distribution<double> wide32(0.0, 1.0);  // two draws of a 32-bit engine each
    for (int i = 0; i < 5000; ++i) {
      ASSERT_EQ(UniformReal(ours, -3.0, 11.5), wide(theirs));
      ASSERT_EQ(UniformReal(ours, 0.f, 1.f), unit(theirs));
      ASSERT_EQ(UniformReal(ours32, 0.0, 1.0), wide32(theirs32));
      ASSERT_EQ(UniformReal(ours32, 0.f, 1.f), unit(theirs32));
    }
  }
}

std::string StdText(float value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

TEST(FloatText, ShortestTextIsWhatToCharsWrites) {
  std::vector<float> values = {0.f, -0.f, 1.f, -1.f, 0.1f, 0.5f, 1.5f, 2.5f, 100000.f, 1e6f, 1234567.f,
                               12345678.f, 123456792.f, 1e10f, 1e-5f, 1e-4f, 3e-5f, 0.001f, 1e16f,
                               std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN()};
  // Board coordinates as the level tools write them, and every power of two with its neighbours
  // (where the floats below are closer together than those above).
  for (int i = -6000; i <= 6000; ++i) values.push_back(static_cast<float>(i) / 1000.f);
  for (int e = -149; e <= 127; ++e) {
    const float p = std::ldexp(1.f, e);
    for (float v : {p, std::nextafter(p, 0.f), std::nextafter(p, 1e30f)}) values.push_back(v);
  }
  std::mt19937 bits(99);
  for (int i = 0; i < 200000; ++i) values.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits())));
  for (float v : values) ASSERT_EQ(ShortestText(v), StdText(v)) << "bits " << std::bit_cast<uint32_t>(v);
}

TEST(FloatText, ReadFloatReadsWhatFromCharsReads) {
  const std::vector<std::string> texts = {
      "0", "-0", "1", "-2.5", "0.1", "00001.5", ".5", "5.", "3.4e38", "3.5e38", "1e39", "1e-40", "1.4e-45",
      "7e-46", "1e-45", "1e-50", "-1e-50", "0e999", "1e-9999", "1.17549435e-38", "1e-38",
      "123456789012345678901234567890", "0.000000000000000000000000000000000000000000000000000001",
      "1.000000059604644775390625", "1.0000000596046447753906251", "16777217", "2.5E+3", "4e-0",
      "1e", "1e+", "-", ".", "", "1.5x", "--1", "1..2", " 1", "0x1p3"};
  for (const std::string& text : texts) {
    float reference = 0.f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), reference, std::chars_format::general);
    const bool stdReads = ec == std::errc{} && end == text.data() + text.size();
    const std::optional<float> ours = ReadFloat(text);
    ASSERT_EQ(ours.has_value(), stdReads) << "\"" << text << "\"";
    if (ours) {
      EXPECT_EQ(std::bit_cast<uint32_t>(*ours), std::bit_cast<uint32_t>(reference)) << "\"" << text << "\"";
    }
  }
  // And every shortest text reads back as its float.
  std::mt19937 bits(7);
  for (int i = 0; i < 20000; ++i) {
    const float v = std::bit_cast<float>(static_cast<uint32_t>(bits()));
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(std::bit_cast<uint32_t>(ReadFloat(ShortestText(v)).value()), std::bit_cast<uint32_t>(v));
  }
}

}  // namespace
}  // namespace polyx
