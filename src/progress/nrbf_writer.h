#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "progress/nrbf_record_types.h"

namespace polyx {

/// Appends the primitive pieces of an MS-NRBF stream to a growing byte buffer: single bytes,
/// little-endian 32-bit integers and length-prefixed strings. It knows nothing of records;
/// the save format puts the pieces together.
class NrbfWriter {
 public:
  /// Starts an empty buffer with room for `expected_size` bytes, so a save allocates once.
  explicit NrbfWriter(std::size_t expected_size = 0);

  /// Appends the byte that opens a record.
  void WriteRecordType(NrbfRecordType type);
  /// Appends one byte.
  void WriteByte(std::uint8_t value);
  /// Appends `value` as four bytes, lowest first.
  void WriteInt32(std::int32_t value);
  /// Appends `text` (UTF-8) after its byte length as a variable-length integer: 7 bits a byte,
  /// lowest bits first, high bit set while more bytes follow. `text` must be shorter than 2^31 bytes.
  void WriteString(std::string_view text);

  /// Number of bytes written so far.
  std::size_t size() const { return bytes_.size(); }
  /// Hands over the bytes written; the writer is empty afterwards.
  std::vector<std::uint8_t> Take();

  /// Number of bytes WriteString(text) appends for a text of `length` bytes.
  static std::size_t StringSize(std::size_t length);

 private:
  std::vector<std::uint8_t> bytes_;  ///< the stream so far, in writing order
};

}  // namespace polyx
