#pragma once

// Level files: the starting layout of a level as text, pairs of lines, one pair per shape in
// placement order. The shape line starts with a kind prefix ("Cub", "Con", "Sph", "Cyl", "Cap",
// "Dia"; anything after it is ignored, so it may carry a whole shape name); the position line is a
// 3-vector such as (1.5, 0.5, -2.0), world coordinates with y up.
//
// Also here: the kind order drawn on every load, which relabels the layout's kinds one-to-one so
// that a restarted level shows the same groups of shapes in new kinds.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "levels/kind.h"

namespace polyx {

/// One shape of a layout.
struct LevelShape {
  int kind = 0;          ///< kind index, 0 to 5 (kind.h)
  glm::vec3 position{};  ///< world position, y up; finite
};

/// What reading a level file gave.
struct LevelFile {
  std::vector<LevelShape> shapes;   ///< the well-formed pairs, in file order; at most kMaxLevelShapes,
                                    ///< none when the file holds more
  std::vector<std::string> errors;  ///< one message per skipped pair or limit hit, in file order;
                                    ///< at most kMaxLevelFileErrors + 1 (the last one says more were dropped)
};

/// Most shapes a level file may place: twice the 120 grown shapes at which the board stops
/// breeding (the controller's maxPolyxObj), already more than the board's floor can hold side by
/// side; the shipped levels place at most 22. A longer file is not a level: it is refused whole.
inline constexpr std::size_t kMaxLevelShapes = 240;

/// Most error messages kept from one file; a final message tells that more were left out.
inline constexpr std::size_t kMaxLevelFileErrors = 100;

/// The text resource name of a level: "level" followed by the number written with at least
/// three digits and leading zeros (7 gives "level007", 320 gives "level320", -7 gives "level-007").
std::string LevelResourceName(int level);

/// The position of a position line, read as the game reads it: the first and the last character
/// are dropped whatever they are, the rest is split at commas and the first three pieces must be
/// decimal numbers (point as decimal separator, optional sign and exponent, blanks around allowed);
/// further pieces are ignored. No value when the line is shorter than two characters, has fewer
/// than three pieces, or one of the first three is not a number or is out of a float's finite range.
std::optional<glm::vec3> ParsePositionLine(std::string_view line);

/// Reads a level file. Lines end at a line feed; one carriage return before it (or at the very
/// end) is dropped, and a final line feed ends the last line rather than starting an empty one.
/// Lines are taken in pairs (1 and 2, 3 and 4, ...); an unpaired last line is ignored. A pair
/// whose shape line names no kind, or whose position line does not hold three numbers, is
/// skipped with an error naming `file_name` and the 1-based line number. A file with more than
/// kMaxLevelShapes shapes gives no shapes and one error that says so. Never throws except
/// std::bad_alloc; the work and the memory are bounded by the limits above and the text's length.
LevelFile ReadLevelFile(std::string_view text, std::string_view file_name);

/// Formats `shapes` as a level file that ReadLevelFile reads back to the same kinds and the same
/// float positions: the template name of the kind ("Cube", ...) on the shape line, "(x, y, z)"
/// with the shortest exact decimal form of each float on the position line, every line ended by
/// a line feed. Throws std::invalid_argument, naming the shape, when a kind is not 0 to 5 or a
/// coordinate is not finite, and std::length_error when there are more than kMaxLevelShapes.
std::string WriteLevelFile(std::span<const LevelShape> shapes);

/// A uniform random integer in [lo, hi), upper bound excluded; called only with lo < hi.
using RandomRange = std::function<int(int lo, int hi)>;

/// A kind order: entry l is the kind that the shapes of the file's kind l show on the board.
/// Always a permutation of 0 to 5.
using KindOrder = std::array<int, kKindCount>;

/// Draws the kind order of one load: a work list holds 0 to 5; for slot j = 0, 1, ... an index i
/// is drawn with random(0, list length), slot j gets the list's entry at i, and that entry is
/// removed. With a uniform `random` every order is equally likely. A result outside the range is
/// folded into it (modulo the list length), so the result is a permutation for any generator.
KindOrder DrawKindOrder(const RandomRange& random);

/// Applies `order` to every shape of `shapes`: kind l becomes order[l]; a shape whose kind is not
/// a kind index is left as it is.
void RelabelKinds(std::span<LevelShape> shapes, const KindOrder& order);

}  // namespace polyx
