#pragma once

// The step's loops walk objects that lie wherever the heap put them (scene objects, their
// bodies, the library's bodies and contact manifolds), one after another in a known order. Asking
// for the memory of an object a few places ahead while the current one is worked on hides most
// of the wait for it. A request is only a hint: it changes no result.

#include <cstddef>

namespace polyx {

// Always inlined: a request has no effect the compiler can see, so it would drop a call to a
// function that does nothing else.

/// Asks for the memory of `bytes` bytes from `at` (every cache line they touch).
[[gnu::always_inline]] inline void PrefetchBytes(const void* at, std::size_t bytes) {
    constexpr std::size_t kLine = 64;
    const char* p = static_cast<const char*>(at);
    for (std::size_t offset = 0; offset < bytes; offset += kLine) __builtin_prefetch(p + offset);
}

/// Asks for the memory of the whole object.
template <typename T>
[[gnu::always_inline]] inline void Prefetch(const T* object) {
    PrefetchBytes(object, sizeof(T));
}

}  // namespace polyx
