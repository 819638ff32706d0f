#include "platform/util/float_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace polyx {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Significant digits and the decimal exponent of the first one: value = 0.d1d2... * 10^(exponent+1).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

/// `value` (positive, finite) rounded to `count` significant digits.
Decimal Rounded(float value, int count) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(value));
  Decimal d;
  const char* c = text;
  for (; *c != 'e'; ++c)
    if (IsDigit(*c)) d.digits += *c;
  d.exponent = std::atoi(c + 1);
  return d;
}

/// The next decimal of the same length up (…19 → …20, 99 → 1 with the exponent one higher).
Decimal NextUp(Decimal d) {
  std::size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits.insert(d.digits.begin(), '1');
    d.exponent += 1;
  } else {
    d.digits[i - 1] += 1;
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

bool ReadsBackAs(const Decimal& d, float value) {
  const std::string text = d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exponent);
  return std::strtof(text.c_str(), nullptr) == value;
}

/// The fewest digits that read back as `value` (positive, finite); of several, the nearest.
Decimal Shortest(float value) {
  for (int count = 1;; ++count) {
    const Decimal nearest = Rounded(value, count);
    if (ReadsBackAs(nearest, value)) return nearest;
    // Just above a power of two the floats are twice as far apart as just below it, so a decimal
    // a step above may read back when the nearest one, below, does not.
    const Decimal above = NextUp(nearest);
    if (ReadsBackAs(above, value)) return above;
  }
}

}  // namespace

std::string ShortestText(float value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return sign + "nan";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0.0f) return sign + "0";
  const float magnitude = std::fabs(value);
  const Decimal d = Shortest(magnitude);
  const int count = static_cast<int>(d.digits.size());
  const int x = d.exponent;

  std::string scientific = d.digits.substr(0, 1);
  if (count > 1) scientific += "." + d.digits.substr(1);
  const int absExponent = x < 0 ? -x : x;
  scientific += std::string(x < 0 ? "e-" : "e+") + (absExponent < 10 ? "0" : "") + std::to_string(absExponent);

  std::string plain;
  if (x < 0) {
    plain = "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + d.digits;
  } else if (count <= x + 1) {
    // A whole number: its every digit, not the shortest digits padded with zeros.
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
    plain = whole;
  } else {
    plain = d.digits.substr(0, static_cast<std::size_t>(x + 1)) + "." + d.digits.substr(static_cast<std::size_t>(x + 1));
  }
  const std::size_t plainLength = x >= 0 && count <= x + 1 ? static_cast<std::size_t>(x + 1) : plain.size();
  return sign + (plainLength <= scientific.size() ? plain : scientific);
}

std::optional<float> ReadFloat(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  bool nonZero = false;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) nonZero |= text[i] != '0';
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) nonZero |= text[i] != '0';
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  const std::string copy(text);
  const float value = std::strtof(copy.c_str(), nullptr);
  // strtof says "out of range" for the values below the normal floats too; those are kept, as
  // std::from_chars keeps them, and only what is beyond every float or rounds to zero is refused.
  if (std::isinf(value) || (value == 0.0f && nonZero)) return std::nullopt;
  return value;
}

}  // namespace polyx
