// The bytes of the save files: the exact stream the writer produces, and a reader that finds the
// records by the stream's structure and names rather than by their positions.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progress/save_format.h"
#include "stream_builder.h"

namespace polyx {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// Appends bytes given as hexadecimal pairs separated by spaces, as in the format's tables.
void Hex(Bytes& bytes, std::string_view pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i] == ' ' || pairs[i] == ',') continue;
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(pairs.substr(i, 2)), nullptr, 16)));
    ++i;
  }
}

void Text(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

std::vector<std::int32_t> ValuesOf(const DecodedRecordArray& decoded) {
  EXPECT_TRUE(decoded.ok()) << decoded.error;
  return decoded.values;
}

TEST(SaveFormat, CounterFileOfTheWorkedExampleIsExact) {
  const std::vector<AchData> counters{{3}, {0}, {7}, {0}, {0}, {1}};
  Bytes expected;
  // Stream header, then our library: id 2 and the 69 bytes of its name.
  Hex(expected, "00, 01 00 00 00, FF FF FF FF, 01 00 00 00, 00 00 00 00");
  Hex(expected, "0C, 02 00 00 00, 45");
  Text(expected, "Polyx.Progress, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
  // The array record.
  Hex(expected, "07, 01 00 00 00, 00, 01 00 00 00, 06 00 00 00, 04, 14");
  Text(expected, "ScoreManager+AchData");
  Hex(expected, "02 00 00 00");
  // Six references to the objects 3 to 8.
  Hex(expected, "09 03 00 00 00, 09 04 00 00 00, 09 05 00 00 00, 09 06 00 00 00, 09 07 00 00 00, 09 08 00 00 00");
  // Element 0 with the class layout.
  Hex(expected, "05, 03 00 00 00, 14");
  Text(expected, "ScoreManager+AchData");
  Hex(expected, "01 00 00 00, 09");
  Text(expected, "collected");
  Hex(expected, "00, 08, 02 00 00 00, 03 00 00 00");
  // Elements 1 to 5, each as object 3's layout, then the end.
  Hex(expected, "01, 04 00 00 00, 03 00 00 00, 00 00 00 00");
  Hex(expected, "01, 05 00 00 00, 03 00 00 00, 07 00 00 00");
  Hex(expected, "01, 06 00 00 00, 03 00 00 00, 00 00 00 00");
  Hex(expected, "01, 07 00 00 00, 03 00 00 00, 00 00 00 00");
  Hex(expected, "01, 08 00 00 00, 03 00 00 00, 01 00 00 00");
  Hex(expected, "0B");

  EXPECT_EQ(kSaveLibraryName.size(), 69u);
  EXPECT_EQ(EncodeAchRecords(counters), expected);
  EXPECT_EQ(expected.size(), 209 + kSaveLibraryName.size());
}

TEST(SaveFormat, ScoreFileOf8192RecordsHasTheDocumentedSize) {
  std::vector<ScoreData> scores(8192);
  scores[0].world_record = 250;
  const Bytes bytes = EncodeScoreRecords(scores);
  EXPECT_EQ(bytes.size(), 147564 + kSaveLibraryName.size());
  EXPECT_EQ(bytes.size(), EncodedRecordArraySize(kScoreRecordLayout, scores.size()));

  const std::vector<std::int32_t> values = ValuesOf(DecodeRecordArray(kScoreRecordLayout, bytes));
  ASSERT_EQ(values.size(), 8192u);
  EXPECT_EQ(values[0], 250);
  EXPECT_EQ(values[8191], 0);
}

TEST(SaveFormat, PredictedSizeMatchesTheWrittenSize) {
  for (const std::size_t count : {0u, 1u, 2u, 6u, 320u}) {
    const std::vector<std::int32_t> values(count, 5);
    for (const SaveRecordLayout& layout : {kScoreRecordLayout, kAchRecordLayout}) {
      EXPECT_EQ(EncodeRecordArray(layout, values).size(), EncodedRecordArraySize(layout, count)) << count;
    }
  }
}

TEST(SaveFormat, RoundTripKeepsEdgeValues) {
  const std::vector<std::vector<std::int32_t>> cases{
      {},
      {0},
      {INT_MAX},
      {INT_MIN, -1, 0, 1, INT_MAX, 0x7F, 0x80, 0xFFFF, -0x10000},
  };
  for (const std::vector<std::int32_t>& values : cases) {
    for (const SaveRecordLayout& layout : {kScoreRecordLayout, kAchRecordLayout}) {
      const DecodedRecordArray decoded = DecodeRecordArray(layout, EncodeRecordArray(layout, values));
      EXPECT_EQ(ValuesOf(decoded), values) << layout.class_name << ", " << values.size() << " values";
    }
  }
}

// A stream laid out unlike ours: other ids, a second library, the layout record before the array,
// an element written in place, references out of order, and a class with an extra member before
// the counter. The values must still come out in array order.
TEST(SaveFormat, ReaderFollowsIdsReferencesAndNamesNotPositions) {
  using test::StreamBuilder;
  const std::vector<StreamBuilder::Member> members{{"bonus", NrbfPrimitiveType::kInt64},
                                                   {"collected", NrbfPrimitiveType::kInt32},
                                                   {"seen", NrbfPrimitiveType::kBoolean}};
  StreamBuilder stream;
  stream.Header(40).Library(7, "Some.Other, Version=2.0.0.0");
  stream.ClassWithLayout(100, "ScoreManager+AchData", members, 7).Int64(-5).Int32(11).Byte(1);
  stream.Array(40, 6, "ScoreManager+AchData", 7);
  stream.Reference(103).Reference(100);
  stream.Library(8);
  stream.ClassLike(101, 100).Int64(0).Int32(22).Byte(0);  // element 2 in place
  stream.Reference(104).Reference(102).Reference(103);    // the same record twice is allowed
  stream.ClassLike(102, 100).Int64(9).Int32(55).Byte(0);
  stream.ClassLike(104, 100).Int64(1).Int32(44).Byte(1);
  stream.ClassLike(103, 100).Int64(2).Int32(33).Byte(0);
  stream.End();

  EXPECT_EQ(ValuesOf(DecodeRecordArray(kAchRecordLayout, stream.Take())),
            (std::vector<std::int32_t>{33, 11, 22, 44, 55, 33}));
}

}  // namespace
}  // namespace polyx
