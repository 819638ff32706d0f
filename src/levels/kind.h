#pragma once

// The six shape kinds. A kind index is the position of a kind in this order; the
// collection counters, the board's per-kind counts and every row of six counter
// texts on the panels use the same order.

#include <array>
#include <optional>
#include <string_view>

namespace polyx {

/// Number of shape kinds (and of shape templates).
inline constexpr int kKindCount = 6;

/// Kind indices, in counter order.
inline constexpr int kKindCube = 0;
inline constexpr int kKindCone = 1;
inline constexpr int kKindSphere = 2;
inline constexpr int kKindCylinder = 3;
inline constexpr int kKindCapsule = 4;
inline constexpr int kKindDiamond = 5;

/// Length of a kind prefix: a shape's kind is the first three characters of its name.
inline constexpr std::size_t kKindPrefixLength = 3;

/// Kind prefixes by kind index; every template name and shape name of a kind begins with it.
inline constexpr std::array<std::string_view, kKindCount> kKindPrefixes = {
    "Cub", "Con", "Sph", "Cyl", "Cap", "Dia"};

/// Names of the six shape templates in the scene data, by kind index.
inline constexpr std::array<std::string_view, kKindCount> kKindTemplateNames = {
    "Cube", "Cone", "Sphere", "Cylinder", "Capsule", "Diamond"};

/// Tags of the six kinds' shapes, by kind index; each begins with "gem" and is distinct.
inline constexpr std::array<std::string_view, kKindCount> kKindTags = {
    "gemCube", "gemCone", "gemSphere", "gemCylinder", "gemCapsule", "gemDiamond"};

/// True when `kind` is a valid kind index (0 to 5).
constexpr bool IsKindIndex(int kind) { return kind >= 0 && kind < kKindCount; }

/// The kind index of a name (a shape name, template name or level file shape line): the first
/// kind whose prefix equals the name's first three characters, compared exactly and
/// case-sensitively. No value when the name is shorter than three characters or names no kind.
constexpr std::optional<int> KindOfName(std::string_view name) {
  if (name.size() < kKindPrefixLength) return std::nullopt;
  const std::string_view prefix = name.substr(0, kKindPrefixLength);
  for (int k = 0; k < kKindCount; ++k) {
    if (kKindPrefixes[static_cast<std::size_t>(k)] == prefix) return k;
  }
  return std::nullopt;
}

}  // namespace polyx
