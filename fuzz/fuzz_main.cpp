// The libFuzzer side of one target: POLYX_FUZZ_TARGET is the target's name (fuzz_entries.h).
#include "fuzz_entries.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const polyx::fuzz::Entry entry = [] {
    const polyx::fuzz::Entry e = polyx::fuzz::EntryNamed(POLYX_FUZZ_TARGET);
    if (!e) {
      std::fprintf(stderr, "no fuzz entry named %s\n", POLYX_FUZZ_TARGET);
      std::abort();
    }
    return e;
  }();
  entry(data, size);
  return 0;
}
