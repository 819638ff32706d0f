#pragma once

#include <cstdint>

// The byte codes of the MS-NRBF object-graph stream that our save files use. Only the codes the
// save files write, or that the reader must recognise to reject cleanly, are named here.

namespace polyx {

/// The first byte of every record in the stream (RecordTypeEnum).
enum class NrbfRecordType : std::uint8_t {
  kSerializedStreamHeader = 0x00,    ///< stream header: root id, header id, version
  kClassWithId = 0x01,               ///< an object whose class layout was given by an earlier record
  kClassWithMembersAndTypes = 0x05,  ///< an object with its class name, member names and member types
  kBinaryArray = 0x07,               ///< an array with its shape and element type
  kMemberReference = 0x09,           ///< a reference to an object written elsewhere in the stream
  kObjectNull = 0x0A,                ///< one empty array element or member
  kMessageEnd = 0x0B,                ///< end of the stream
  kBinaryLibrary = 0x0C,             ///< names the code module that declares the classes
  kObjectNullMultiple256 = 0x0D,     ///< up to 255 empty array elements
  kObjectNullMultiple = 0x0E,        ///< any number of empty array elements
};

/// The shape of a BinaryArray (BinaryArrayTypeEnum); only plain single-dimension arrays are used.
enum class NrbfArrayShape : std::uint8_t {
  kSingle = 0,
};

/// How a member or an array element is typed (BinaryTypeEnum).
enum class NrbfBinaryType : std::uint8_t {
  kPrimitive = 0,  ///< followed by a primitive type code
  kClass = 4,      ///< followed by a class name and the id of its library
};

/// Primitive member types (PrimitiveTypeEnum). The records hold one kInt32 each; the reader
/// can step over members of the other fixed-size types.
enum class NrbfPrimitiveType : std::uint8_t {
  kBoolean = 1,
  kByte = 2,
  kDouble = 6,
  kInt16 = 7,
  kInt32 = 8,
  kInt64 = 9,
  kSByte = 10,
  kSingle = 11,
  kTimeSpan = 12,
  kDateTime = 13,
  kUInt16 = 14,
  kUInt32 = 15,
  kUInt64 = 16,
};

/// The stream header's version, the only one the format has.
inline constexpr std::int32_t kNrbfMajorVersion = 1;
inline constexpr std::int32_t kNrbfMinorVersion = 0;

}  // namespace polyx
