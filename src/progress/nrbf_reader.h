#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace polyx {

/// Reads the primitive pieces of an MS-NRBF stream from a byte buffer it does not own, never past
/// its end. Every read either succeeds and advances, or fails, leaves the position where it was,
/// and sets error(); after the first failure every read fails, so a parser may check once.
class NrbfReader {
 public:
  /// Reads from `bytes`, which must outlive the reader.
  explicit NrbfReader(std::span<const std::uint8_t> bytes);

  /// Reads one byte.
  bool ReadByte(std::uint8_t& value);
  /// Reads a little-endian 32-bit integer.
  bool ReadInt32(std::int32_t& value);
  /// Reads a length-prefixed string. Fails on a length prefix longer than 5 bytes or above
  /// 2^31 - 1, and on a length beyond the bytes left, so a bad prefix never causes a big allocation.
  bool ReadString(std::string& text);
  /// Steps over `count` bytes.
  bool Skip(std::size_t count);

  /// Records a failure in the stream's own terms (not a read past the end); the first one sticks.
  bool Fail(std::string reason);

  /// Position of the next byte to read, from the start of the buffer.
  std::size_t offset() const { return offset_; }
  /// Bytes left to read.
  std::size_t remaining() const { return bytes_.size() - offset_; }
  /// Total size of the buffer.
  std::size_t size() const { return bytes_.size(); }
  /// True once any read has failed.
  bool failed() const { return !error_.empty(); }
  /// One line saying why the first failed read failed; empty while nothing failed.
  const std::string& error() const { return error_; }

 private:
  /// Fails with "cut short" when fewer than `count` bytes are left.
  bool Need(std::size_t count);

  std::span<const std::uint8_t> bytes_;  ///< the whole stream
  std::size_t offset_ = 0;               ///< always <= bytes_.size()
  std::string error_;                    ///< empty until the first failure, then fixed
};

}  // namespace polyx
