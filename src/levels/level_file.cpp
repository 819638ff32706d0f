#include "levels/level_file.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "levels/kind.h"
#include "platform/util/float_text.h"

namespace polyx {
namespace {

// How much of a bad line an error message quotes.
constexpr std::size_t kQuotedLineLength = 32;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// True when `s` is a plain decimal number: optional sign, digits with an optional point (at least
// one digit in all), optional exponent. Keeps out what the float reader would also take
// ("inf", "nan", hexadecimal) but a level file never means.
bool IsDecimalNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == s.size();
}

std::optional<float> ParseCoordinate(std::string_view piece) {
  piece = TrimBlanks(piece);
  if (!IsDecimalNumber(piece)) return std::nullopt;
  if (piece.front() == '+') piece.remove_prefix(1);  // the float reader takes no plus sign
  return ReadFloat(piece);
}

// A short, printable quotation of a bad line for an error message.
std::string Quote(std::string_view line) {
  std::string quoted = "\"";
  const std::size_t shown = line.size() < kQuotedLineLength ? line.size() : kQuotedLineLength;
  for (std::size_t i = 0; i < shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    quoted += (c < 0x20 || c >= 0x7f) ? '?' : static_cast<char>(c);
  }
  if (shown < line.size()) quoted += "...";
  quoted += '"';
  return quoted;
}

// Walks the lines of a level file without copying them.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  /// The next line without its line feed and without one carriage return before it; no value
  /// at the end of the text. A final line feed ends the last line.
  std::optional<std::string_view> Next() {
    if (next_ >= text_.size()) return std::nullopt;
    const std::size_t feed = text_.find('\n', next_);
    const std::size_t end = feed == std::string_view::npos ? text_.size() : feed;
    std::string_view line = text_.substr(next_, end - next_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    next_ = feed == std::string_view::npos ? text_.size() : feed + 1;
    ++number_;
    return line;
  }

  /// 1-based number of the line Next returned last; 0 before the first.
  std::size_t number() const { return number_; }

 private:
  std::string_view text_;  // the whole file
  std::size_t next_ = 0;   // offset where the next line starts; text_.size() when all are read
  std::size_t number_ = 0; // lines returned so far
};

class ErrorList {
 public:
  explicit ErrorList(std::vector<std::string>& errors) : errors_(errors) {}

  void Add(std::string message) {
    if (errors_.size() < kMaxLevelFileErrors) {
      errors_.push_back(std::move(message));
    } else if (!dropping_) {
      dropping_ = true;
      errors_.push_back("further errors in this level file are not shown");
    }
  }

 private:
  std::vector<std::string>& errors_;  // the file's messages; never longer than kMaxLevelFileErrors + 1
  bool dropping_ = false;             // true once the note about dropped messages is in errors_
};

std::string Where(std::string_view file_name, std::size_t line_number) {
  return std::string(file_name) + ", line " + std::to_string(line_number) + ": ";
}

void AppendCoordinate(std::string& out, float value) { out += ShortestText(value); }

}  // namespace

std::string LevelResourceName(int level) {
  const long long magnitude = level < 0 ? -static_cast<long long>(level) : level;
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return std::string("level") + (level < 0 ? "-" : "") + digits;
}

std::optional<glm::vec3> ParsePositionLine(std::string_view line) {
  if (line.size() < 2) return std::nullopt;
  std::string_view rest = line.substr(1, line.size() - 2);
  float xyz[3] = {};
  for (int axis = 0; axis < 3; ++axis) {
    const std::size_t comma = rest.find(',');
    const std::optional<float> value = ParseCoordinate(rest.substr(0, comma));
    if (!value) return std::nullopt;
    xyz[axis] = *value;
    if (axis < 2) {
      if (comma == std::string_view::npos) return std::nullopt;  // fewer than three pieces
      rest.remove_prefix(comma + 1);
    }
  }
  return glm::vec3(xyz[0], xyz[1], xyz[2]);
}

LevelFile ReadLevelFile(std::string_view text, std::string_view file_name) {
  LevelFile result;
  ErrorList errors(result.errors);
  LineReader lines(text);
  while (const std::optional<std::string_view> shape_line = lines.Next()) {
    const std::size_t shape_line_number = lines.number();
    const std::optional<std::string_view> position_line = lines.Next();
    if (!position_line) break;  // an unpaired last line places nothing
    if (result.shapes.size() == kMaxLevelShapes) {
      // Playing the first shapes of such a file would be some other level; none is played.
      result.shapes.clear();
      result.errors.clear();
      result.errors.push_back(Where(file_name, shape_line_number) + "more than " + std::to_string(kMaxLevelShapes) +
                              " shapes, more than a board can hold; the level is not loaded");
      return result;
    }
    const std::optional<int> kind = KindOfName(*shape_line);
    if (!kind) {
      errors.Add(Where(file_name, shape_line_number) + Quote(*shape_line) +
                 " names no shape kind; this shape is skipped");
      continue;
    }
    const std::optional<glm::vec3> position = ParsePositionLine(*position_line);
    if (!position) {
      errors.Add(Where(file_name, lines.number()) + Quote(*position_line) +
                 " is not a position (x, y, z); this shape is skipped");
      continue;
    }
    result.shapes.push_back(LevelShape{*kind, *position});
  }
  return result;
}

std::string WriteLevelFile(std::span<const LevelShape> shapes) {
  if (shapes.size() > kMaxLevelShapes) {
    throw std::length_error("a level file holds at most " + std::to_string(kMaxLevelShapes) +
                            " shapes, not " + std::to_string(shapes.size()));
  }
  std::string out;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const LevelShape& shape = shapes[i];
    if (!IsKindIndex(shape.kind)) {
      throw std::invalid_argument("shape " + std::to_string(i) + ": kind " +
                                  std::to_string(shape.kind) + " is not a kind index 0 to 5");
    }
    for (int axis = 0; axis < 3; ++axis) {
      if (!std::isfinite(shape.position[axis])) {
        throw std::invalid_argument("shape " + std::to_string(i) +
                                    ": the position has a coordinate that is not finite");
      }
    }
    out += kKindTemplateNames[static_cast<std::size_t>(shape.kind)];
    out += "\n(";
    AppendCoordinate(out, shape.position.x);
    out += ", ";
    AppendCoordinate(out, shape.position.y);
    out += ", ";
    AppendCoordinate(out, shape.position.z);
    out += ")\n";
  }
  return out;
}

KindOrder DrawKindOrder(const RandomRange& random) {
  std::vector<int> list;
  for (int k = 0; k < kKindCount; ++k) list.push_back(k);
  KindOrder order{};
  for (std::size_t j = 0; !list.empty(); ++j) {
    const int length = static_cast<int>(list.size());
    const int i = ((random(0, length) % length) + length) % length;
    order[j] = list[static_cast<std::size_t>(i)];
    list.erase(list.begin() + i);
  }
  return order;
}

void RelabelKinds(std::span<LevelShape> shapes, const KindOrder& order) {
  for (LevelShape& shape : shapes) {
    if (IsKindIndex(shape.kind)) shape.kind = order[static_cast<std::size_t>(shape.kind)];
  }
}

}  // namespace polyx
