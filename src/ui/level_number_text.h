#pragma once
// How the level selection reads and writes its numbers.
#include <optional>
#include <string>

namespace polyx {

/// The typed text as a whole number: optional spaces around it, an optional sign, digits, within
/// the 32-bit range. Nothing for anything else (empty, letters, a fraction, too large).
std::optional<int> ParseLevelNumber(const std::string& text);

/// A float in its shortest general form: 20 for 20.0, 12.5 for 12.5.
std::string ShortestFloatText(float v);

}  // namespace polyx
