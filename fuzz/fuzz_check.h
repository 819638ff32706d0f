#pragma once
// What a fuzz entry does when an input breaks a reader's promise (not a crash, but a wrong
// answer): say which promise and stop, so libFuzzer keeps the input and CTest fails.
#include <cstdio>
#include <cstdlib>

#define POLYX_FUZZ_CHECK(cond, what)                                                       \
  do {                                                                                     \
    if (!(cond)) {                                                                         \
      std::fprintf(stderr, "fuzz check failed at %s:%d: %s (%s)\n", __FILE__, __LINE__, \
                   what, #cond);                                                           \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)
