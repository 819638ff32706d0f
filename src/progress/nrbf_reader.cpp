/*
 * Decodes bytes, 32-bit integers and length-prefixed strings from a borrowed buffer, moving one
 * shared offset forward. Reads check the bytes left through Need before touching the buffer, and
 * the error text doubles as the failure flag. A string that fails partway puts the offset back to
 * its start.
 */
#include "progress/nrbf_reader.h"

#include <utility>

namespace polyx {

NrbfReader::NrbfReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

bool NrbfReader::Fail(std::string reason) {
  // A reason must not be empty, since failed() looks only at this text.
  if (error_.empty()) {
    error_ = std::move(reason);
  }
  return false;
}

bool NrbfReader::Need(std::size_t count) {
  if (failed()) {
    return false;
  }
  // Comparing with the bytes left avoids offset_ + count, which could wrap for a huge count.
  if (count > remaining()) {
    return Fail("cut short: " + std::to_string(count) + " more bytes needed at byte " +
                std::to_string(offset_) + " of " + std::to_string(bytes_.size()));
  }
  return true;
}

bool NrbfReader::ReadByte(std::uint8_t& value) {
  if (!Need(1)) {
    return false;
  }
  value = bytes_[offset_++];
  return true;
}

bool NrbfReader::ReadInt32(std::int32_t& value) {
  if (!Need(4)) {
    return false;
  }
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    // The bytes 2C 01 00 00 give 0x2C + (1 << 8) = 300.
    bits |= static_cast<std::uint32_t>(bytes_[offset_ + i]) << (8 * i);
  }
  value = static_cast<std::int32_t>(bits);
  offset_ += 4;
  return true;
}

bool NrbfReader::ReadString(std::string& text) {
  if (failed()) {
    return false;
  }
  const std::size_t start = offset_;
  std::uint64_t length = 0;
  for (int index = 0;; ++index) {
    std::uint8_t part = 0;
    if (!ReadByte(part)) {
      offset_ = start;
      return false;
    }
    // The prefix AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300. Five groups can carry 35 bits, so
    // the sum is held in 64 bits and range-checked after the loop.
    length |= static_cast<std::uint64_t>(part & 0x7F) << (7 * index);
    if ((part & 0x80) == 0) {
      break;
    }
    if (index == 4) {
      offset_ = start;
      return Fail("string length at byte " + std::to_string(start) + " runs over 5 bytes");
    }
  }
  if (length > 0x7FFFFFFF) {
    offset_ = start;
    return Fail("absurd string length " + std::to_string(length) + " at byte " + std::to_string(start));
  }
  if (!Need(static_cast<std::size_t>(length))) {
    offset_ = start;
    return false;
  }
  text.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), static_cast<std::size_t>(length));
  offset_ += static_cast<std::size_t>(length);
  return true;
}

bool NrbfReader::Skip(std::size_t count) {
  if (!Need(count)) {
    return false;
  }
  offset_ += count;
  return true;
}

}  // namespace polyx
