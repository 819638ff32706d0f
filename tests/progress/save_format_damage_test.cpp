// Damaged and foreign streams: the reader must say "unreadable" with a reason for each, and never
// crash, hang or take the bait of a huge count.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "progress/save_format.h"
#include "stream_builder.h"

namespace polyx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::StreamBuilder;

// The one member that the counter layout looks for; a different name or type is refused with "no
// int32 member".
const std::vector<StreamBuilder::Member> kCollected{{"collected", NrbfPrimitiveType::kInt32}};

/// A valid counter stream of two records, built by hand so each case below can change one thing.
struct TwoCounters {
  // The id the header names as the root object. The array is written with id 1, so any other value
  // points at a record or at nothing.
  std::int32_t root = 1;
  // Only the length the array claims. Build() writes two references whatever it says, which is how
  // the cases make the claim and the content disagree.
  std::int32_t length = 2;
  std::int32_t second_ref = 4;
  std::int32_t second_id = 4;
  // The id of the object whose class layout the second record reuses. Record 3 is the one that
  // spells its layout out.
  std::int32_t second_layout = 3;
  std::int32_t class_library = 2;
  std::string class_name = "ScoreManager+AchData";
  std::vector<StreamBuilder::Member> members = kCollected;

  // Writes the header, library 2, array 1 with its two references, record 3 with its full layout
  // and the value 10, then the second record with 20 and the end record. The references come
  // before the records they name, so the reader can resolve them only later.
  Bytes Build() const {
    StreamBuilder stream;
    stream.Header(root).Library(2).Array(1, length, class_name, 2).Reference(3).Reference(second_ref);
    stream.ClassWithLayout(3, class_name, members, class_library).Int32(10);
    stream.ClassLike(second_id, second_layout).Int32(20);
    return stream.End().Take();
  }
};

// Takes the bytes by value, so the caller's stream stays as it was and can be used for further
// cases.
Bytes Appended(Bytes bytes, std::initializer_list<std::uint8_t> extra) {
  bytes.insert(bytes.end(), extra);
  return bytes;
}

struct DamageCase {
  const char* name;
  Bytes bytes;
  const char* reason;  ///< a piece of the expected one-line reason
};

std::vector<DamageCase> DamageCases() {
  std::vector<DamageCase> cases;
  // Starts from a fresh valid stream, applies one change and encodes it, so no case inherits the
  // damage of another.
  const auto with = [](auto change) {
    TwoCounters stream;
    change(stream);
    return stream.Build();
  };
  const Bytes good = TwoCounters{}.Build();
  // Three records are enough here: the smallest count for a score file is a rule of the save
  // files, not of this decoder, which refuses the stream for the kind of its records.
  const Bytes score_file = EncodeScoreRecords(std::vector<ScoreData>(3));

  cases.push_back({"empty", {}, "empty"});
  cases.push_back({"text file", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "not a save file"});
  cases.push_back({"header only", StreamBuilder().Header(1).Take(), "cut short"});
  cases.push_back({"other version", StreamBuilder().Header(1, 2, 0).End().Take(), "stream version 2.0"});
  // The last byte is the end record. Both counters are complete without it, yet the stream must
  // still count as cut short.
  cases.push_back({"no end record", Bytes(good.begin(), good.end() - 1), "cut short"});
  cases.push_back({"stray bytes after the end", Appended(good, {0x00, 0x01}), "stray bytes"});
  cases.push_back({"score records", score_file, "holds the best scores"});
  cases.push_back({"unknown records", with([](TwoCounters& s) { s.class_name = "Enemy+Stats"; }), "'Enemy+Stats'"});
  cases.push_back({"other member name", with([](TwoCounters& s) { s.members = {{"count"}}; }), "no int32 member"});
  cases.push_back({"member of another type",
                   with([](TwoCounters& s) { s.members = {{"collected", NrbfPrimitiveType::kUInt32}}; }),
                   "no int32 member"});
  // Ids 1, 3 and 4 are in use, so 9 names nothing. In the next case 3 does exist, but is a record
  // where an array is needed.
  cases.push_back({"root is missing", with([](TwoCounters& s) { s.root = 9; }), "root object 9 is not"});
  cases.push_back({"root is a record", with([](TwoCounters& s) { s.root = 3; }), "single record"});
  cases.push_back({"dangling reference", with([](TwoCounters& s) { s.second_ref = 77; }), "object 77"});
  // With both records numbered 3, the array's reference to 4 has no target either. The expected
  // reason is the repeated id, so that has to be noticed first.
  cases.push_back({"duplicate id", with([](TwoCounters& s) { s.second_id = 3; }), "two objects with id 3"});
  // No object 5 has spelled out a layout that the second record could reuse.
  cases.push_back({"unknown layout id", with([](TwoCounters& s) { s.second_layout = 5; }), "class layout 5"});
  cases.push_back({"undeclared library", with([](TwoCounters& s) { s.class_library = 6; }), "library 6"});
  // A count is a signed 32-bit number in the stream, so it can be negative. It must be refused
  // before it is used as a size.
  cases.push_back({"negative array length", with([](TwoCounters& s) { s.length = -1; }), "absurd count"});
  cases.push_back({"huge array length", with([](TwoCounters& s) { s.length = 0x7FFFFFFF; }), "absurd count"});
  // Records after the references may be read as further elements written in place, until the end
  // record turns up inside the array.
  cases.push_back({"array longer than its elements", with([](TwoCounters& s) { s.length = 5; }),
                   "unsupported record type 0x0B inside the array"});
  cases.push_back({"huge member count",
                   StreamBuilder().Header(1).Library(2).Type(NrbfRecordType::kClassWithMembersAndTypes).Int32(3).Byte(0)
                       .Int32(0x7FFFFFFF).End().Take(),
                   "absurd count"});
  // A string length is stored in groups of seven bits, and a set top bit says that another byte
  // follows. Five bytes of 0x80 still ask for more, and a 32-bit length never needs a sixth.
  cases.push_back({"string length over five bytes",
                   Appended(StreamBuilder().Header(1).Type(NrbfRecordType::kBinaryLibrary).Int32(2).Take(),
                            {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
                   "runs over 5 bytes"});
  // Here the length itself is well formed: four times seven bits from the 0xFF bytes and three
  // bits from 0x07 make 2^31 - 1. Only one character follows, so the reason is the missing data
  // and not the length's encoding.
  cases.push_back({"string length far past the end",
                   Appended(StreamBuilder().Header(1).Type(NrbfRecordType::kBinaryLibrary).Int32(2).Take(),
                            {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}),
                   "cut short"});
  // The array has room for one element and the null record fills it, so the array is complete but
  // has no record to take a value from.
  cases.push_back({"empty element",
                   StreamBuilder().Header(1).Library(2).Array(1, 1, "ScoreManager+AchData", 2)
                       .Type(NrbfRecordType::kObjectNull).Reference(3).End().Take(),
                   "is empty"});
  cases.push_back({"member that is not a number",
                   Appended(StreamBuilder().Header(1).Library(2).Type(NrbfRecordType::kClassWithMembersAndTypes).Int32(3)
                                .Byte(0).Int32(1).Byte(1).Byte('x').Take(),
                            {2 /* string */, 0, 0, 0, 0}),
                   "plain numbers"});
  cases.push_back({"unknown record type", Appended(StreamBuilder().Header(1).Take(), {0x11}), "unsupported record type 0x11"});
  return cases;
}

TEST(SaveFormatDamage, EachDamagedStreamIsUnreadableWithItsReason) {
  ASSERT_TRUE(DecodeRecordArray(kAchRecordLayout, TwoCounters{}.Build()).ok());  // the base of the cases is sound
  for (const DamageCase& c : DamageCases()) {
    const DecodedRecordArray decoded = DecodeRecordArray(kAchRecordLayout, c.bytes);
    EXPECT_FALSE(decoded.ok()) << c.name;
    // A failure must not hand out the values read before the damage was found.
    EXPECT_TRUE(decoded.values.empty()) << c.name;
    EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << c.name << ": " << decoded.error;
    EXPECT_EQ(decoded.error.find('\n'), std::string::npos) << c.name;
  }
}

TEST(SaveFormatDamage, CounterRecordsAreNotBestScores) {
  // The opposite direction of the "score records" case: counters read with the score layout.
  const DecodedRecordArray decoded = DecodeRecordArray(kScoreRecordLayout, EncodeAchRecords(std::vector<AchData>(6)));
  EXPECT_FALSE(decoded.ok());
  EXPECT_NE(decoded.error.find("holds the collection counters"), std::string::npos) << decoded.error;
}

TEST(SaveFormatDamage, EveryCutOfAValidFileIsUnreadable) {
  struct File {
    const SaveRecordLayout& layout;
    Bytes bytes;
  };
  const File files[] = {{kAchRecordLayout, EncodeAchRecords(std::vector<AchData>{{3}, {0}, {7}, {0}, {0}, {1}})},
                        {kScoreRecordLayout, EncodeScoreRecords(std::vector<ScoreData>{{1}, {-2}, {300}})}};
  for (const File& file : files) {
    // Tries each length from 0 up to one byte short of the full file. Length 0 has its own reason,
    // "empty"; the others must be reported as cut short, wherever in a record the cut falls.
    for (std::size_t length = 0; length < file.bytes.size(); ++length) {
      const Bytes cut(file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(length));
      const DecodedRecordArray decoded = DecodeRecordArray(file.layout, cut);
      ASSERT_FALSE(decoded.ok()) << "cut at " << length;
      EXPECT_NE(decoded.error.find(length == 0 ? "empty" : "cut short"), std::string::npos)
          << "cut at " << length << ": " << decoded.error;
    }
  }
}

TEST(SaveFormatDamage, RandomBytesAreUnreadable) {
  // The seed is fixed, and the standard defines the numbers this generator yields, so a failing
  // round number can be repeated on another machine.
  std::mt19937 random(20240611);
  const Bytes valid_start = StreamBuilder().Header(1).Library(2).Take();
  for (int round = 0; round < 4000; ++round) {
    // Half the rounds begin with a sound header, so the noise reaches the deeper records.
    Bytes bytes = round % 2 == 0 ? Bytes{} : valid_start;
    // Gives 0 to 399 bytes of noise. Zero is allowed: the stream is then empty or a bare start,
    // and both must be unreadable.
    const std::size_t length = random() % 400;
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
    const DecodedRecordArray decoded = DecodeRecordArray(kScoreRecordLayout, bytes);
    EXPECT_FALSE(decoded.ok()) << "round " << round;
    EXPECT_FALSE(decoded.error.empty()) << "round " << round;
  }
}

// Bytes changed here and there in a valid file: most changes make it unreadable, some only change
// a value; none may crash, and what is read can never be more than the bytes could hold.
TEST(SaveFormatDamage, ChangedBytesNeverCrashOrInventRecords) {
  std::mt19937 random(7);
  const Bytes file = EncodeAchRecords(std::vector<AchData>{{3}, {0}, {7}, {0}, {0}, {1}});
  int unreadable = 0;
  for (int round = 0; round < 20000; ++round) {
    Bytes bytes = file;
    // One to four changes. A change may hit the same place twice or write the byte that was
    // already there, so a round can leave the file valid, and success is not a failure of the
    // test.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    const DecodedRecordArray decoded = DecodeRecordArray(kAchRecordLayout, bytes);
    if (decoded.ok()) {
      // Each array element takes at least a reference record of five bytes, one for the type and
      // four for the id. Six counters therefore need 30 bytes for their references alone, and a
      // reader that returned more than size / 5 values would have made some up.
      EXPECT_LE(decoded.values.size() * 5, bytes.size());
    } else {
      ++unreadable;
      EXPECT_TRUE(decoded.values.empty());
    }
  }
  // Guards the loop itself: if no change ever made the file unreadable, the failure branch above
  // would not have been tested.
  EXPECT_GT(unreadable, 0);
}

}  // namespace
}  // namespace polyx
