// The save files' reader: any bytes give the records or a one-line reason, and the records it
// gives are what the writer would write back.
#include "fuzz_check.h"
#include "fuzz_entries.h"
#include "progress/save_format.h"

namespace polyx::fuzz {

namespace {

void DecodeAs(const SaveRecordLayout& layout, std::span<const std::uint8_t> bytes) {
  const DecodedRecordArray r = DecodeRecordArray(layout, bytes);
  if (!r.ok()) {
    POLYX_FUZZ_CHECK(r.values.empty(), "a failed read gives no records");
    POLYX_FUZZ_CHECK(r.error.find('\n') == std::string::npos, "the reason is one line");
    return;
  }
  // Every element costs at least a reference in the stream.
  POLYX_FUZZ_CHECK(r.values.size() <= bytes.size(), "records stay within the bytes read");
  const std::vector<std::uint8_t> again = EncodeRecordArray(layout, r.values);
  POLYX_FUZZ_CHECK(again.size() == EncodedRecordArraySize(layout, r.values.size()), "encoded size as announced");
  const DecodedRecordArray back = DecodeRecordArray(layout, again);
  POLYX_FUZZ_CHECK(back.ok(), "what the writer writes reads back");
  POLYX_FUZZ_CHECK(back.values == r.values, "the records survive a write and a read");
}

}  // namespace

void NrbfSaveOne(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  DecodeAs(kScoreRecordLayout, bytes);
  DecodeAs(kAchRecordLayout, bytes);
}

}  // namespace polyx::fuzz
