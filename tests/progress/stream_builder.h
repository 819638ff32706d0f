#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "progress/nrbf_record_types.h"
#include "progress/nrbf_writer.h"

namespace polyx::test {

/// Builds MS-NRBF streams record by record, so tests can write streams our writer never writes:
/// other ids and orders, in-place elements, extra members, and every kind of damage.
class StreamBuilder {
 public:
  StreamBuilder& Header(std::int32_t root_id, std::int32_t major = 1, std::int32_t minor = 0) {
    Type(NrbfRecordType::kSerializedStreamHeader);
    out_.WriteInt32(root_id);
    out_.WriteInt32(-1);
    out_.WriteInt32(major);
    out_.WriteInt32(minor);
    return *this;
  }
  StreamBuilder& Library(std::int32_t id, std::string_view name = "Test.Records") {
    Type(NrbfRecordType::kBinaryLibrary);
    out_.WriteInt32(id);
    out_.WriteString(name);
    return *this;
  }
  /// A single-dimension array of `length` elements of `class_name`; its elements follow.
  StreamBuilder& Array(std::int32_t id, std::int32_t length, std::string_view class_name, std::int32_t library) {
    Type(NrbfRecordType::kBinaryArray);
    out_.WriteInt32(id);
    out_.WriteByte(0);
    out_.WriteInt32(1);
    out_.WriteInt32(length);
    out_.WriteByte(static_cast<std::uint8_t>(NrbfBinaryType::kClass));
    out_.WriteString(class_name);
    out_.WriteInt32(library);
    return *this;
  }
  StreamBuilder& Reference(std::int32_t id) {
    Type(NrbfRecordType::kMemberReference);
    out_.WriteInt32(id);
    return *this;
  }
  /// A member of a class layout: name and primitive type.
  struct Member {
    std::string name;
    NrbfPrimitiveType type = NrbfPrimitiveType::kInt32;
  };
  /// A class record with its layout; the values follow through Int32/Int64/Raw.
  StreamBuilder& ClassWithLayout(std::int32_t id, std::string_view class_name, const std::vector<Member>& members,
                                 std::int32_t library) {
    Type(NrbfRecordType::kClassWithMembersAndTypes);
    out_.WriteInt32(id);
    out_.WriteString(class_name);
    out_.WriteInt32(static_cast<std::int32_t>(members.size()));
    for (const Member& member : members) out_.WriteString(member.name);
    for (std::size_t i = 0; i < members.size(); ++i) out_.WriteByte(static_cast<std::uint8_t>(NrbfBinaryType::kPrimitive));
    for (const Member& member : members) out_.WriteByte(static_cast<std::uint8_t>(member.type));
    out_.WriteInt32(library);
    return *this;
  }
  /// A class record laid out as the earlier record `layout_id`; the values follow.
  StreamBuilder& ClassLike(std::int32_t id, std::int32_t layout_id) {
    Type(NrbfRecordType::kClassWithId);
    out_.WriteInt32(id);
    out_.WriteInt32(layout_id);
    return *this;
  }
  StreamBuilder& Int32(std::int32_t value) {
    out_.WriteInt32(value);
    return *this;
  }
  StreamBuilder& Int64(std::int64_t value) {
    out_.WriteInt32(static_cast<std::int32_t>(value));
    out_.WriteInt32(static_cast<std::int32_t>(value >> 32));
    return *this;
  }
  StreamBuilder& Byte(std::uint8_t value) {
    out_.WriteByte(value);
    return *this;
  }
  StreamBuilder& Type(NrbfRecordType type) {
    out_.WriteRecordType(type);
    return *this;
  }
  StreamBuilder& End() { return Type(NrbfRecordType::kMessageEnd); }

  std::vector<std::uint8_t> Take() { return out_.Take(); }

 private:
  NrbfWriter out_;  ///< the stream so far
};

}  // namespace polyx::test
