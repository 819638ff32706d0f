// A stream that claims billions of records must not make the reader reserve room for them: the
// largest single allocation while reading stays a small multiple of the stream's size.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "progress/save_format.h"
#include "stream_builder.h"

namespace {

std::atomic<bool> g_watching{false};          // true while a decode below runs
std::atomic<std::size_t> g_largest_request{0};  // the largest operator new request while watching

}  // namespace

// This test binary's operator new notes the largest request made while watching. GCC takes the
// free() in the matching deletes for a mismatch with the new it cannot see is ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_watching.load(std::memory_order_relaxed)) {
    std::size_t largest = g_largest_request.load(std::memory_order_relaxed);
    while (size > largest && !g_largest_request.compare_exchange_weak(largest, size)) {
    }
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace polyx {
namespace {

using test::StreamBuilder;

std::size_t LargestAllocationWhileDecoding(const std::vector<std::uint8_t>& bytes) {
  g_largest_request = 0;
  g_watching = true;
  const DecodedRecordArray decoded = DecodeRecordArray(kAchRecordLayout, bytes);
  g_watching = false;
  EXPECT_FALSE(decoded.ok());
  return g_largest_request;
}

TEST(SaveFormatAllocation, HugeCountsReserveNothingBig) {
  const std::vector<std::vector<std::uint8_t>> claims{
      // an array of 2^31 - 1 records
      StreamBuilder().Header(1).Library(2).Array(1, 0x7FFFFFFF, "ScoreManager+AchData", 2).Reference(3).End().Take(),
      // a class of 2^31 - 1 members
      StreamBuilder().Header(1).Library(2).Type(NrbfRecordType::kClassWithMembersAndTypes).Int32(3).Byte(0)
          .Int32(0x7FFFFFFF).Byte(1).Byte('x').End().Take(),
      // a library name of 2^31 - 1 bytes
      StreamBuilder().Header(1).Type(NrbfRecordType::kBinaryLibrary).Int32(2).Byte(0xFF).Byte(0xFF).Byte(0xFF)
          .Byte(0xFF).Byte(0x07).End().Take(),
  };
  for (const auto& bytes : claims) {
    EXPECT_LT(LargestAllocationWhileDecoding(bytes), 1024u) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace polyx
