#pragma once
// Floats to text and back, the same on every build.
//
// Level files are written by the desktop tools and read by every build, and a coordinate must read
// back as the very float that was written. Not every standard library converts floats with
// <charconv>, so these do it with the C library's correctly rounded printf and strtof, and give
// the text the desktop build's std::to_chars gives (tests compare the two).
#include <optional>
#include <string>
#include <string_view>

namespace polyx {

/// The shortest text that reads back as `value`: the fewest significant digits, in plain or
/// exponent notation, whichever is shorter (plain on a tie; a whole number in plain notation is
/// written out exactly). "inf", "-inf", "nan" and "-nan" for the values that are no number.
std::string ShortestText(float value);

/// `text` whole as a float: an optional minus, digits with an optional point (at least one digit),
/// an optional exponent; rounded to the nearest float. Nothing (no number, or a value beyond the
/// floats, or a non-zero one too small for any) when std::from_chars would refuse it, or when the
/// text is anything else.
std::optional<float> ReadFloat(std::string_view text);

}  // namespace polyx
