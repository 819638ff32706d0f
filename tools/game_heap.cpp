#include "game_heap.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <string>
#include <csignal>
#include <sys/mman.h>

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace polyx::game_heap {

namespace {

constexpr std::size_t kPage = 4096;
// Address space kept for the arena; only what the game touches is ever backed by memory.
constexpr std::size_t kReserve = std::size_t(16) << 30;
// Blocks up to kSmallMax bytes come in 16-byte steps, larger ones in powers of two.
constexpr std::size_t kSmallMax = 4096;
constexpr int kSmallClasses = static_cast<int>(kSmallMax / 16);
constexpr int kClasses = kSmallClasses + 40;
// Marks a block handed out by memalign: its header says how far back the real block starts.
constexpr std::uint32_t kAlignedMark = 0xFFFFFFFFu;

struct Header {
  std::uint32_t cls;
  std::uint32_t unused;
  std::uint64_t back;  // aligned blocks: bytes from the real payload to this payload
};
static_assert(sizeof(Header) == 16);

// The arena's own bookkeeping sits at its start, so a snapshot saves and restores it too.
struct PageRange {
  std::size_t from, to;  // pages [from, to) from the arena's start
};
constexpr int kMaxBig = 64;
// Blocks this large are watched page by page (see Watch); the rest is copied whole.
constexpr std::size_t kWatchFrom = 256 * 1024;
struct ArenaHead {
  std::size_t top;  // bytes of the arena handed out, from its start
  void* free[kClasses];
  PageRange big[kMaxBig];  // the whole pages inside large blocks, in the order they were made
  int bigCount;
};

// Where the arena is; set once, then never changed, so restoring this program's data keeps it.
struct Place {
  char* base = nullptr;
};
Place g_place;
// Whether the main thread is inside the game; per thread and outside every saved segment.
thread_local bool t_inGame = false;

ArenaHead* Head() { return reinterpret_cast<ArenaHead*>(g_place.base); }

[[maybe_unused]] bool InArena(const void* p) {
  const char* c = static_cast<const char*>(p);
  return g_place.base && c >= g_place.base && c < g_place.base + kReserve;
}

std::size_t ClassSize(int cls) {
  return cls < kSmallClasses ? static_cast<std::size_t>(cls + 1) * 16 : kSmallMax << (cls - kSmallClasses + 1);
}

int ClassOf(std::size_t n) {
  if (n <= kSmallMax) return static_cast<int>((n + 15) / 16) - 1 + (n == 0 ? 1 : 0);
  int cls = kSmallClasses;
  std::size_t size = kSmallMax * 2;
  while (size < n) size <<= 1, ++cls;
  return cls;
}

bool Reserve() {
  if (g_place.base) return true;
  void* p = ::mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  g_place.base = static_cast<char*>(p);
  Head()->top = (sizeof(ArenaHead) + 15) / 16 * 16;
  return true;
}

[[maybe_unused]] void* ArenaAlloc(std::size_t n) {
  const int cls = ClassOf(n);
  if (cls >= kClasses) return nullptr;
  ArenaHead* h = Head();
  void* p = h->free[cls];
  if (p) {
    h->free[cls] = *static_cast<void**>(p);
    return p;
  }
  const std::size_t need = sizeof(Header) + ClassSize(cls);
  if (h->top + need > kReserve) return nullptr;
  Header* hd = reinterpret_cast<Header*>(g_place.base + h->top);
  h->top += need;
  hd->cls = static_cast<std::uint32_t>(cls);
  hd->back = 0;
  if (ClassSize(cls) >= kWatchFrom && h->bigCount < kMaxBig) {
    const std::size_t from = (static_cast<std::size_t>(reinterpret_cast<char*>(hd + 1) - g_place.base) + kPage - 1) / kPage;
    const std::size_t to = (h->top) / kPage;
    if (to > from) h->big[h->bigCount++] = PageRange{from, to};
  }
  return hd + 1;
}

Header* HeaderOf(void* p) { return static_cast<Header*>(p) - 1; }

[[maybe_unused]] void ArenaFree(void* p) {
  Header* hd = HeaderOf(p);
  if (hd->cls == kAlignedMark) {
    ArenaFree(static_cast<char*>(p) - hd->back);
    return;
  }
  ArenaHead* h = Head();
  *static_cast<void**>(p) = h->free[hd->cls];
  h->free[hd->cls] = p;
}

[[maybe_unused]] std::size_t ArenaUsable(void* p) {
  Header* hd = HeaderOf(p);
  if (hd->cls == kAlignedMark) {
    char* real = static_cast<char*>(p) - hd->back;
    return ClassSize(static_cast<int>(HeaderOf(real)->cls)) - hd->back;
  }
  return ClassSize(static_cast<int>(hd->cls));
}

[[maybe_unused]] void* ArenaAligned(std::size_t align, std::size_t n) {
  if (align <= 16) return ArenaAlloc(n);
  char* real = static_cast<char*>(ArenaAlloc(n + align + sizeof(Header)));
  if (!real) return nullptr;
  const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(real) + sizeof(Header) + align - 1) & ~(align - 1);
  char* p = reinterpret_cast<char*>(at);
  Header* hd = HeaderOf(p);
  hd->cls = kAlignedMark;
  hd->back = static_cast<std::uint64_t>(p - real);
  return p;
}

[[maybe_unused]] bool UseArena() { return t_inGame && g_place.base; }

// Lazily made statics (a function's `static` table, first used mid-game) are built in the C
// library's heap: they outlive every restore, as their "done" flags do, which no restore touches.
[[maybe_unused]] thread_local int t_staticDepth = 0;
[[maybe_unused]] thread_local bool t_savedInGame[8];

}  // namespace

GameScope::GameScope() : previous_(t_inGame) {
  if (Available()) Reserve();
  t_inGame = true;
}

GameScope::~GameScope() { t_inGame = previous_; }

bool Ready() { return g_place.base != nullptr; }

bool Available() {
#ifdef POLYX_NO_GAME_HEAP
  return false;
#else
  return true;
#endif
}

std::size_t ArenaBytes() { return g_place.base ? Head()->top : 0; }

namespace {

// The watch on the latest snapshot: which of its pages the game has written since.
// Most of the arena's bytes are a few large blocks (the physics library's pools of contact
// manifolds and collision algorithms) of which a try writes a few pages; those blocks are
// write-protected and their written pages noted, the rest is small and copied whole.
struct Watch {
  const Snapshot* snapshot = nullptr;
  std::size_t pages = 0;             // pages of the snapshot, from the arena's start
  std::vector<PageRange> ranges;     // the write-protected ones
  std::vector<std::uint32_t> dirty;  // pages written, in the order of their first write
  std::vector<std::uint8_t> seen;    // per page: already in `dirty`
  struct sigaction previous {};
  bool installed = false;
};
Watch g_watch;

void OnFault(int sig, siginfo_t* info, void* context) {
  char* at = static_cast<char*>(info->si_addr);
  if (g_place.base && at >= g_place.base && at < g_place.base + g_watch.pages * kPage) {
    const std::size_t page = static_cast<std::size_t>(at - g_place.base) / kPage;
    bool watched = false;
    for (const PageRange& r : g_watch.ranges) watched = watched || (page >= r.from && page < r.to);
    if (watched && !g_watch.seen[page]) {
      g_watch.seen[page] = 1;
      g_watch.dirty.push_back(static_cast<std::uint32_t>(page));  // capacity reserved: no allocation
      ::mprotect(g_place.base + page * kPage, kPage, PROT_READ | PROT_WRITE);
      return;
    }
  }
  // Not ours: the fault it would have been without the watch.
  if (g_watch.previous.sa_flags & SA_SIGINFO) {
    if (g_watch.previous.sa_sigaction) return g_watch.previous.sa_sigaction(sig, info, context);
  } else if (g_watch.previous.sa_handler != SIG_DFL && g_watch.previous.sa_handler != SIG_IGN) {
    return g_watch.previous.sa_handler(sig);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void Unwatch() {
  for (const PageRange& r : g_watch.ranges)
    ::mprotect(g_place.base + r.from * kPage, (r.to - r.from) * kPage, PROT_READ | PROT_WRITE);
  g_watch.ranges.clear();
  g_watch.snapshot = nullptr;
  g_watch.pages = 0;
  for (std::uint32_t p : g_watch.dirty) g_watch.seen[p] = 0;
  g_watch.dirty.clear();
}

// Watches `s`, whose copy equals the arena's first `bytes` now.
void WatchSnapshot(const Snapshot* s, std::size_t bytes) {
  if (!g_watch.installed) {
    struct sigaction sa {};
    sa.sa_sigaction = OnFault;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGSEGV, &sa, &g_watch.previous);
    g_watch.installed = true;
  }
  const std::size_t pages = bytes / kPage;  // a partly used last page is copied whole on restore
  if (g_watch.seen.size() < pages) g_watch.seen.resize(pages);
  for (std::uint32_t p : g_watch.dirty) g_watch.seen[p] = 0;
  g_watch.dirty.clear();
  if (g_watch.dirty.capacity() < pages) g_watch.dirty.reserve(pages);
  g_watch.snapshot = s;
  g_watch.pages = pages;
  g_watch.ranges.clear();
  const ArenaHead* h = Head();
  for (int i = 0; i < h->bigCount; ++i) {
    PageRange r = h->big[i];
    r.to = std::min(r.to, pages);
    if (r.to <= r.from) continue;
    g_watch.ranges.push_back(r);
    ::mprotect(g_place.base + r.from * kPage, (r.to - r.from) * kPage, PROT_READ);
  }
}

}  // namespace

Snapshot::~Snapshot() {
  if (g_watch.snapshot == this) Unwatch();
}

void Snapshot::Take() {
  if (!Available() || !g_place.base) return;
  if (g_watch.snapshot) Unwatch();
  arena_.assign(g_place.base, g_place.base + ArenaBytes());
  statics_.clear();
  for (const StaticField& f : Statics()) statics_.emplace_back(f.at, f.at + f.size);
  WatchSnapshot(this, arena_.size());
}

void Snapshot::Restore() {
  if (!Available() || !g_place.base || arena_.empty()) return;
  // The arena's own header is in the saved part, so copying it back also forgets every later
  // allocation.
  if (g_watch.snapshot == this) {
    for (std::uint32_t p : g_watch.dirty)
      std::memcpy(g_place.base + p * kPage, arena_.data() + p * kPage, kPage);
    std::size_t from = 0;  // bytes: everything outside the watched ranges
    for (const PageRange& r : g_watch.ranges) {
      std::memcpy(g_place.base + from, arena_.data() + from, r.from * kPage - from);
      from = r.to * kPage;
    }
    std::memcpy(g_place.base + from, arena_.data() + from, arena_.size() - from);
  } else {
    if (g_watch.snapshot) Unwatch();
    std::memcpy(g_place.base, arena_.data(), arena_.size());
  }
  const std::vector<StaticField>& fields = Statics();
  for (std::size_t i = 0; i < fields.size() && i < statics_.size(); ++i)
    std::memcpy(fields[i].at, statics_[i].data(), fields[i].size);
  WatchSnapshot(this, arena_.size());
}

std::size_t Snapshot::Bytes() const {
  std::size_t n = arena_.size();
  for (const auto& s : statics_) n += s.size();
  return n;
}

}  // namespace polyx::game_heap

#ifndef POLYX_NO_GAME_HEAP

// The C library's allocation functions, replaced for this program: inside the game they use the
// arena, elsewhere (and for any block that did not come from the arena) the C library's own heap.
using namespace polyx::game_heap;

extern "C" {

void* malloc(size_t n) {
  if (UseArena()) {
    void* p = ArenaAlloc(n);
    if (!p) errno = ENOMEM;
    return p;
  }
  return __libc_malloc(n);
}

void free(void* p) {
  if (!p) return;
  if (InArena(p)) return ArenaFree(p);
  __libc_free(p);
}

void* calloc(size_t a, size_t b) {
  if (!UseArena()) return __libc_calloc(a, b);
  if (b && a > SIZE_MAX / b) {
    errno = ENOMEM;
    return nullptr;
  }
  void* p = ArenaAlloc(a * b);
  if (p) std::memset(p, 0, a * b);
  return p;
}

void* realloc(void* p, size_t n) {
  if (!p) return malloc(n);
  if (!InArena(p)) return __libc_realloc(p, n);
  const std::size_t have = ArenaUsable(p);
  if (n <= have && n > 0) return p;
  if (n == 0) {
    ArenaFree(p);
    return nullptr;
  }
  void* q = ArenaAlloc(n);
  if (!q) {
    errno = ENOMEM;
    return nullptr;
  }
  std::memcpy(q, p, have);
  ArenaFree(p);
  return q;
}

void* memalign(size_t align, size_t n) { return UseArena() ? ArenaAligned(align, n) : __libc_memalign(align, n); }

void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }

int posix_memalign(void** out, size_t align, size_t n) {
  if (align < sizeof(void*) || (align & (align - 1))) return EINVAL;
  void* p = memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t n) { return memalign(4096, n); }

// Static initialisation runs in the C library's heap (see t_staticDepth). The real functions are
// looked up without a static of their own, which would need a guard itself.
namespace {
using GuardAcquire = int (*)(long long*);
using GuardEnd = void (*)(long long*);
GuardAcquire g_acquire = nullptr;
GuardEnd g_release = nullptr, g_abort = nullptr;

void LeaveStatic() {
  if (t_staticDepth == 0) return;
  --t_staticDepth;
  if (t_staticDepth < 8) t_inGame = t_savedInGame[t_staticDepth];
}
}  // namespace

int __cxa_guard_acquire(long long* guard) {
  if (!g_acquire) g_acquire = reinterpret_cast<GuardAcquire>(::dlsym(RTLD_NEXT, "__cxa_guard_acquire"));
  const bool inGame = t_inGame;
  t_inGame = false;  // the lookup and a waiting thread allocate nothing in the arena either
  const int first = g_acquire(guard);
  t_inGame = inGame;
  if (first) {
    if (t_staticDepth < 8) t_savedInGame[t_staticDepth] = t_inGame;
    ++t_staticDepth;
    t_inGame = false;
  }
  return first;
}

void __cxa_guard_release(long long* guard) {
  if (!g_release) g_release = reinterpret_cast<GuardEnd>(::dlsym(RTLD_NEXT, "__cxa_guard_release"));
  g_release(guard);
  LeaveStatic();
}

void __cxa_guard_abort(long long* guard) {
  if (!g_abort) g_abort = reinterpret_cast<GuardEnd>(::dlsym(RTLD_NEXT, "__cxa_guard_abort"));
  g_abort(guard);
  LeaveStatic();
}

void* pvalloc(size_t n) { return memalign(4096, (n + 4095) / 4096 * 4096); }

size_t malloc_usable_size(void* p) {
  if (!p) return 0;
  if (InArena(p)) return ArenaUsable(p);
  using Fn = size_t (*)(void*);
  static Fn libc = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "malloc_usable_size"));
  return libc ? libc(p) : 0;
}

}  // extern "C"

#endif  // POLYX_NO_GAME_HEAP
