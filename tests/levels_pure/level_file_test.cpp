/*
 * Checks the text form of a level in both directions: name and position lines are read into
 * shapes, and shapes are written back as text. Reading is lenient, skipping a bad pair with an
 * error and carrying on, except that a file with too many shapes is refused whole. Writing is
 * strict and throws on anything the reader would not accept. The two halves meet in a round trip
 * that must reproduce each coordinate to the bit.
 */
#include "levels/level_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <stdexcept>
#include <span>
#include <string>

#include <gtest/gtest.h>

namespace polyx {
namespace {

// True when `text` holds `part`; says what it looked for when it does not.
::testing::AssertionResult Holds(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << '"' << text << "\" does not hold \"" << part << '"';
}

// Order counts, and coordinates are compared exactly. The sizes must be compared first, since the
// loop indexes both lists by the length of a. Plain comparison treats -0 and 0 as equal, so the
// round trip test does not rely on this.
bool SameShapes(const std::vector<LevelShape>& a, const std::vector<LevelShape>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].position != b[i].position) return false;
  }
  return true;
}

// Expects text with bare line feeds; a carriage return already there would be doubled. Text
// without a final line feed gains nothing at its end.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(LevelResourceName, ThreeDigitsWithLeadingZeros) {
  // Three digits is a minimum, not a limit, so 1000 keeps all four. The minus sign does not use up
  // a digit: -7 gives -007, where a printf width of three would give -07.
  const std::pair<int, const char*> cases[] = {
      {1, "level001"}, {7, "level007"}, {57, "level057"}, {320, "level320"},
      {0, "level000"}, {1000, "level1000"}, {-7, "level-007"},
  };
  for (const auto& [level, name] : cases) EXPECT_EQ(LevelResourceName(level), name) << level;
}

TEST(PositionLine, AcceptedForms) {
  // Spaces and tabs around a number, a leading plus, a bare leading or trailing point and
  // exponents are all accepted. The comparison is exact, so each decimal must be read as the
  // nearest float.
  const std::pair<const char*, glm::vec3> cases[] = {
      {"(1.5, 0.5, -2.0)", {1.5f, 0.5f, -2.0f}},
      {"(1.5,0.5,-2.0)", {1.5f, 0.5f, -2.0f}},
      {"( \t1 , +2 ,3\t)", {1.0f, 2.0f, 3.0f}},
      {"[1,2,3]", {1.0f, 2.0f, 3.0f}},    // first and last character dropped, whatever they are
      {"(1,2,3,4)", {1.0f, 2.0f, 3.0f}},  // further pieces ignored
      {"(1,2,3,junk)", {1.0f, 2.0f, 3.0f}},
      {"(.5, 5., -0)", {0.5f, 5.0f, 0.0f}},
      {"(1e2, 1E-1, -2.5e+1)", {100.0f, 0.1f, -25.0f}},
      {"(0.1, 1234.5678, -0.000123)", {0.1f, 1234.5678f, -0.000123f}},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    const std::optional<glm::vec3> position = ParsePositionLine(line);
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(*position, expected);
  }
}

TEST(PositionLine, RejectedForms) {
  // Dropping the first and last character explains several of these. "(1,2,3" becomes "1,2," with
  // an empty third piece, "(1,2,3) " leaves "3)" as the third, and "1,2,3" shrinks to ",2,". 1e50
  // and -1e39 are well formed but too large for a float.
  const char* const cases[] = {
      "",           "(",          "()",          "(1,2)",       "(1,2,)",       "(1,,3)",
      "(a,2,3)",    "(1,2,3",     "(1,2,3) ",    "1,2,3",       "(1 2,0,0)",    "(--1,0,0)",
      "(1e,0,0)",   "(1.5.5,0,0)", "(inf,0,0)",  "(nan,0,0)",   "(0x1,0,0)",    "(1e50,0,0)",
      "(1,-1e39,0)", "(1,2,3f)",  "(+,0,0)",     "(.,0,0)",     "(1;2;3)",     "(+-1,0,0)",   "(0,+inf,0)",
  };
  for (const char* line : cases) {
    EXPECT_FALSE(ParsePositionLine(line).has_value()) << '"' << line << '"';
  }
}

const std::string kThreeShapes =
    "Cube\n(1.5, 0.5, -2.0)\n"
    "Con\n( -1 ,0.5,+3e1 )\n"
    "Diamond(Clone)\n(0,0,0)\n";

// Kinds come from the prefixes Cub, Con and Dia; +3e1 reads as 30.
const std::vector<LevelShape> kThreeShapesParsed = {
    {0, {1.5f, 0.5f, -2.0f}},
    {1, {-1.0f, 0.5f, 30.0f}},
    {5, {0.0f, 0.0f, 0.0f}},
};

TEST(ReadLevelFile, LineEndingsDoNotChangeTheLayout) {
  std::string no_final_feed = kThreeShapes;
  no_final_feed.pop_back();
  const std::string variants[] = {
      kThreeShapes, no_final_feed, WithCrLf(kThreeShapes), WithCrLf(no_final_feed),
      no_final_feed + "\r",  // a carriage return at the very end
  };
  for (const std::string& text : variants) {
    SCOPED_TRACE(text);
    const LevelFile file = ReadLevelFile(text, "level001");
    EXPECT_TRUE(SameShapes(file.shapes, kThreeShapesParsed));
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(file.errors.empty()) << file.errors.front();
  }
}

TEST(ReadLevelFile, NothingToPlace) {
  // A name without its position line is no error, even when it is the only line in the file.
  for (const std::string text : {"", "\n", "\r\n", "Cube", "Cube\n"}) {
    SCOPED_TRACE(text);
    const LevelFile file = ReadLevelFile(text, "level002");
    EXPECT_TRUE(file.shapes.empty());
    EXPECT_TRUE(file.errors.empty());
  }
}

TEST(ReadLevelFile, UnpairedLastLineIsIgnored) {
  for (const std::string text : {"Sph\n(1,2,3)\nCub", "Sph\n(1,2,3)\nCub\n", "Sph\r\n(1,2,3)\r\nCub\r\n"}) {
    SCOPED_TRACE(text);
    const LevelFile file = ReadLevelFile(text, "level003");
    EXPECT_TRUE(SameShapes(file.shapes, {{2, {1.0f, 2.0f, 3.0f}}}));
    EXPECT_TRUE(file.errors.empty());
  }
}

struct BadPair {
  const char* text;          // a file with one bad pair between two good ones
  const char* line;          // where the error must point
  const char* quoted;        // the quoted bad line
};

TEST(ReadLevelFile, BadPairIsSkippedWithFileAndLine) {
  const BadPair cases[] = {
      {"Cub\n(0,0,0)\nXyz\n(1,1,1)\nSph\n(2,2,2)\n", "line 3", "\"Xyz\""},
      {"Cub\n(0,0,0)\ncube\n(1,1,1)\nSph\n(2,2,2)\n", "line 3", "\"cube\""},  // case matters
      {"Cub\n(0,0,0)\nCu\n(1,1,1)\nSph\n(2,2,2)\n", "line 3", "\"Cu\""},      // too short
      {"Cub\n(0,0,0)\n\n(1,1,1)\nSph\n(2,2,2)\n", "line 3", "\"\""},          // blank shape line
      {"Cub\n(0,0,0)\nCon\n(1,1)\nSph\n(2,2,2)\n", "line 4", "\"(1,1)\""},
      {"Cub\n(0,0,0)\nCon\n(1,x,1)\nSph\n(2,2,2)\n", "line 4", "\"(1,x,1)\""},
      {"Cub\r\n(0,0,0)\r\nCon\r\n\r\nSph\r\n(2,2,2)\r\n", "line 4", "\"\""},
  };
  for (const BadPair& bad : cases) {
    SCOPED_TRACE(bad.text);
    const LevelFile file = ReadLevelFile(bad.text, "level009");
    EXPECT_TRUE(SameShapes(file.shapes, {{0, {0, 0, 0}}, {2, {2, 2, 2}}}));
    ASSERT_EQ(file.errors.size(), 1u);
    EXPECT_TRUE(Holds(file.errors[0], "level009"));
    EXPECT_TRUE(Holds(file.errors[0], std::string(bad.line) + ":"));
    EXPECT_TRUE(Holds(file.errors[0], bad.quoted));
  }
}

TEST(ReadLevelFile, ErrorQuotesAreShortAndPrintable) {
  // A megabyte of control characters as a shape name: the message must neither copy it whole nor
  // pass its bytes through.
  std::string junk(1 << 20, '\x01');
  junk[0] = 'Z';
  const LevelFile file = ReadLevelFile(junk + "\n(0,0,0)\n", "level010");
  ASSERT_EQ(file.errors.size(), 1u);
  EXPECT_LT(file.errors[0].size(), 200u);
  // Plain char may be signed, and without the cast a byte above 0x7f would compare as negative.
  for (const char c : file.errors[0]) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
}

TEST(ReadLevelFile, AFileWithMoreShapesThanABoardHoldsIsRefusedWhole) {
  std::string text;
  for (std::size_t i = 0; i < kMaxLevelShapes; ++i) text += "Cyl\n(0,0,0)\n";
  const LevelFile largest = ReadLevelFile(text, "largest");
  EXPECT_EQ(largest.shapes.size(), kMaxLevelShapes);
  EXPECT_TRUE(largest.errors.empty());

  // One more, after some bad pairs whose errors would only distract from the real one.
  const LevelFile huge = ReadLevelFile("???\n(0,0,0)\n" + text + "Cyl\n(0,0,0)\n", "huge");
  EXPECT_TRUE(huge.shapes.empty());
  ASSERT_EQ(huge.errors.size(), 1u);
  EXPECT_TRUE(Holds(huge.errors[0], "huge, line " + std::to_string(2 * kMaxLevelShapes + 3)));
  EXPECT_TRUE(Holds(huge.errors[0], "more than " + std::to_string(kMaxLevelShapes) + " shapes"));
  EXPECT_TRUE(Holds(huge.errors[0], "not loaded"));
}

TEST(ReadLevelFile, ErrorCountIsCapped) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "???\n(0,0,0)\n";
  text += "Cap\n(4,5,6)\n";
  const LevelFile file = ReadLevelFile(text, "noisy");
  EXPECT_TRUE(SameShapes(file.shapes, {{4, {4, 5, 6}}}));  // the good pair after them is still read
  ASSERT_EQ(file.errors.size(), kMaxLevelFileErrors + 1);
  EXPECT_TRUE(Holds(file.errors[kMaxLevelFileErrors - 1], "line 199:"));
  EXPECT_TRUE(Holds(file.errors.back(), "not shown"));
}

// Arbitrary bytes never break the reader, and whatever it places is a real kind at a finite spot.
TEST(ReadLevelFile, ArbitraryBytes) {
  const std::string alphabet = "CubonSphyladi()[],.+-eE0123456789 \t\r\n\n\n\x00\xff";
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = static_cast<int>(rng() % 400);
    for (int i = 0; i < length; ++i) {
      // About one byte in four is arbitrary; the others come from letters of the shape names,
      // number characters and line breaks, so that some lines get further into the parser than
      // pure noise would. The fixed seed makes a failure repeatable.
      text += (rng() % 4 == 0) ? static_cast<char>(rng() & 0xff) : alphabet[rng() % alphabet.size()];
    }
    const LevelFile file = ReadLevelFile(text, "fuzz");
    for (const LevelShape& shape : file.shapes) {
      EXPECT_TRUE(IsKindIndex(shape.kind));
      for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(std::isfinite(shape.position[axis]));
    }
  }
}

TEST(WriteLevelFile, Format) {
  const std::vector<LevelShape> shapes = {{0, {1.5f, 0.5f, -2.0f}}, {3, {0.0f, 0.5f, 0.1f}}};
  // The full name is written although three letters would be enough to read it. Numbers carry no
  // needless digits: -2.0f becomes -2, and 0.1f becomes 0.1 rather than its longer exact value.
  EXPECT_EQ(WriteLevelFile(shapes), "Cube\n(1.5, 0.5, -2)\nCylinder\n(0, 0.5, 0.1)\n");
  EXPECT_EQ(WriteLevelFile({}), "");
}

TEST(WriteLevelFile, RoundTripIsExact) {
  // The hand-picked values cover negative zero, the largest and the smallest normal floats, and
  // fractions with no exact decimal form; the random ones below fill in the ordinary range.
  std::vector<LevelShape> shapes = {
      {0, {0.1f, -0.0f, 123456.789f}},
      {1, {FLT_MAX, -FLT_MAX, FLT_MIN}},
      {2, {1e-7f, -3.3333333f, 7.0f}},
      {3, {0.5f, 0.5f, 0.5f}},
      {4, {-4.75f, 0.5f, 6.125f}},
      {5, {2.0f / 3.0f, 1e30f, -1e-30f}},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  for (int i = 0; i < 1000; ++i) {
    shapes.push_back({static_cast<int>(rng() % 6), {coordinate(rng), coordinate(rng), coordinate(rng)}});
  }
  // As many files as it takes, each as large as a level file may be.
  for (std::size_t first = 0; first < shapes.size(); first += kMaxLevelShapes) {
    // The last part may be shorter, and subspan must not be asked for more than remains.
    const std::span<const LevelShape> part =
        std::span<const LevelShape>(shapes).subspan(first, std::min(kMaxLevelShapes, shapes.size() - first));
    const LevelFile file = ReadLevelFile(WriteLevelFile(part), "written");
    EXPECT_TRUE(file.errors.empty());
    ASSERT_EQ(file.shapes.size(), part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
      SCOPED_TRACE(first + i);
      EXPECT_EQ(file.shapes[i].kind, part[i].kind);
      for (int axis = 0; axis < 3; ++axis) {
        // Bit-exact, so -0 stays -0.
        EXPECT_EQ(std::signbit(file.shapes[i].position[axis]), std::signbit(part[i].position[axis]));
        EXPECT_EQ(file.shapes[i].position[axis], part[i].position[axis]);
      }
    }
  }
}

TEST(WriteLevelFile, RejectsWhatCannotBeRead) {
  const float inf = INFINITY;
  // Kind 6 is one past the last. The second case puts its bad shape after a good one, so checking
  // only the first shape would not be enough.
  const std::vector<std::vector<LevelShape>> cases = {
      {{6, {0, 0, 0}}},
      {{0, {0, 0, 0}}, {-1, {0, 0, 0}}},
      {{0, {NAN, 0, 0}}},
      {{0, {0, inf, 0}}},
      {{0, {0, 0, -inf}}},
  };
  for (const auto& shapes : cases) EXPECT_THROW(WriteLevelFile(shapes), std::invalid_argument);
  const std::vector<LevelShape> too_many(kMaxLevelShapes + 1);
  // Too many shapes raises a different exception type from a bad shape, so callers can tell the
  // two apart.
  EXPECT_THROW(WriteLevelFile(too_many), std::length_error);
}

}  // namespace
}  // namespace polyx
