/*
 * Appends bytes, little-endian integers and length-prefixed strings to one buffer in call order,
 * so the caller's sequence of writes is the layout of the stream.
 */
#include "progress/nrbf_writer.h"

#include <utility>

namespace polyx {

NrbfWriter::NrbfWriter(std::size_t expected_size) { bytes_.reserve(expected_size); }

void NrbfWriter::WriteRecordType(NrbfRecordType type) { WriteByte(static_cast<std::uint8_t>(type)); }

void NrbfWriter::WriteByte(std::uint8_t value) { bytes_.push_back(value); }

void NrbfWriter::WriteInt32(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) {
    bytes_.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
}

void NrbfWriter::WriteString(std::string_view text) {
  auto length = static_cast<std::uint32_t>(text.size());
  // A length of 300 writes AC (the low 7 bits, 44, plus the high bit), then 02. A length of 0
  // skips the loop and writes a single 00.
  while (length >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>((length & 0x7F) | 0x80));
    length >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(length));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> NrbfWriter::Take() { return std::exchange(bytes_, {}); }

std::size_t NrbfWriter::StringSize(std::size_t length) {
  std::size_t prefix = 1;
  // This must shift and stop as WriteString does: 127 needs a 1-byte prefix, 128 needs 2.
  for (std::size_t rest = length; rest >= 0x80; rest >>= 7) {
    ++prefix;
  }
  return prefix + length;
}

}  // namespace polyx
