/*
 * Turns typed level text into a whole number, or into nothing when any part of it does not fit,
 * and passes floats on to the shared shortest-form writer.
 */
#include "ui/level_number_text.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/util/float_text.h"

namespace polyx {

std::optional<int> ParseLevelNumber(const std::string& text) {
  size_t b = 0, e = text.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (b < e && space(text[b])) ++b;
  while (e > b && space(text[e - 1])) --e;
  if (b < e && text[b] == '+') {
    ++b;  // a leading plus is a sign, as a minus is; not both
    if (b < e && text[b] == '-') return std::nullopt;
  }
  if (b >= e) return std::nullopt;
  int64_t v = 0;
  const char* first = text.data() + b;
  const char* last = text.data() + e;
  const auto [ptr, ec] = std::from_chars(first, last, v);
  // Parsing must reach the end: "12.5" stops at the point and is refused.
  if (ec != std::errc() || ptr != last) return std::nullopt;
  // Parsed in 64 bits, 3000000000 is read correctly and then refused here, not wrapped.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int>(v);
}

std::string ShortestFloatText(float v) { return ShortestText(v); }

}  // namespace polyx
