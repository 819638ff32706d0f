#include <cstddef>
#include <cstdint>
#include <vector>

#include "progress/nrbf_record_types.h"
#include "progress/nrbf_writer.h"
#include "progress/save_format.h"

namespace polyx {
namespace {

// Object ids are fixed by the order of writing.
constexpr std::int32_t kArrayId = 1;         // the root object
constexpr std::int32_t kLibraryId = 2;       // the one library
constexpr std::int32_t kFirstRecordId = 3;   // element i is object kFirstRecordId + i
constexpr std::int32_t kNoHeaderId = -1;     // the stream carries no header objects

}  // namespace

std::size_t EncodedRecordArraySize(const SaveRecordLayout& layout, std::size_t count) {
  const std::size_t library = NrbfWriter::StringSize(kSaveLibraryName.size());
  const std::size_t class_name = NrbfWriter::StringSize(layout.class_name.size());
  const std::size_t member_name = NrbfWriter::StringSize(layout.member_name.size());
  std::size_t size = 17                      // stream header
                     + 5 + library           // library
                     + 19 + class_name       // array: its fields and element class
                     + 5 * count             // references
                     + 1;                    // end
  if (count > 0) {
    size += 19 + class_name + member_name    // first record with its class layout and value
            + 13 * (count - 1);              // further records
  }
  return size;
}

std::vector<std::uint8_t> EncodeRecordArray(const SaveRecordLayout& layout,
                                            std::span<const std::int32_t> values) {
  const auto count = static_cast<std::int32_t>(values.size());
  NrbfWriter out(EncodedRecordArraySize(layout, values.size()));

  // Stream header: the root object is the array.
  out.WriteRecordType(NrbfRecordType::kSerializedStreamHeader);
  out.WriteInt32(kArrayId);
  out.WriteInt32(kNoHeaderId);
  out.WriteInt32(kNrbfMajorVersion);
  out.WriteInt32(kNrbfMinorVersion);

  // Library: the code module that declares the record class.
  out.WriteRecordType(NrbfRecordType::kBinaryLibrary);
  out.WriteInt32(kLibraryId);
  out.WriteString(kSaveLibraryName);

  // The array: single dimension, `count` elements of the record class.
  out.WriteRecordType(NrbfRecordType::kBinaryArray);
  out.WriteInt32(kArrayId);
  out.WriteByte(static_cast<std::uint8_t>(NrbfArrayShape::kSingle));
  out.WriteInt32(1);  // rank
  out.WriteInt32(count);
  out.WriteByte(static_cast<std::uint8_t>(NrbfBinaryType::kClass));
  out.WriteString(layout.class_name);
  out.WriteInt32(kLibraryId);

  // The array's elements: a reference per element to the record written below.
  for (std::int32_t i = 0; i < count; ++i) {
    out.WriteRecordType(NrbfRecordType::kMemberReference);
    out.WriteInt32(kFirstRecordId + i);
  }

  // The records. The first carries the class layout, one primitive int32 member; the others
  // name the first as their layout and carry only their value.
  for (std::int32_t i = 0; i < count; ++i) {
    if (i == 0) {
      out.WriteRecordType(NrbfRecordType::kClassWithMembersAndTypes);
      out.WriteInt32(kFirstRecordId);
      out.WriteString(layout.class_name);
      out.WriteInt32(1);  // member count
      out.WriteString(layout.member_name);
      out.WriteByte(static_cast<std::uint8_t>(NrbfBinaryType::kPrimitive));
      out.WriteByte(static_cast<std::uint8_t>(NrbfPrimitiveType::kInt32));
      out.WriteInt32(kLibraryId);
    } else {
      out.WriteRecordType(NrbfRecordType::kClassWithId);
      out.WriteInt32(kFirstRecordId + i);
      out.WriteInt32(kFirstRecordId);  // layout as the first record
    }
    out.WriteInt32(values[static_cast<std::size_t>(i)]);
  }

  out.WriteRecordType(NrbfRecordType::kMessageEnd);
  return out.Take();
}

std::vector<std::uint8_t> EncodeScoreRecords(std::span<const ScoreData> records) {
  std::vector<std::int32_t> values;
  values.reserve(records.size());
  for (const ScoreData& record : records) {
    values.push_back(record.world_record);
  }
  return EncodeRecordArray(kScoreRecordLayout, values);
}

std::vector<std::uint8_t> EncodeAchRecords(std::span<const AchData> records) {
  std::vector<std::int32_t> values;
  values.reserve(records.size());
  for (const AchData& record : records) {
    values.push_back(record.collected);
  }
  return EncodeRecordArray(kAchRecordLayout, values);
}

}  // namespace polyx
