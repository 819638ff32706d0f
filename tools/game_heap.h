#pragma once
// A saved state of the whole game, taken and restored inside this process, so the solver can try
// one shot, put the board back exactly as it was and try the next.
//
// The game is a web of raw pointers (scene objects, behaviours, physics bodies and Bullet's own
// broadphase tree, contact manifolds and their warm-start impulses, timed routines that are C++20
// coroutine frames, timers holding closures), none of which can be copied member by member. So the
// state is saved as memory at the same addresses: every allocation the game makes while it runs on
// the main thread comes from one arena at a fixed place, and a snapshot is a copy of that arena's
// used part together with the game's few static fields that change during play (StaticField).
// Restoring copies them back; every pointer stays valid because nothing moved. Allocations outside
// the game (the tool's own, other threads, statics made on first use) use the C library's heap.
// Bullet keeps only statistics counters in static storage, none that steer the simulation.
#include <cstddef>
#include <vector>

namespace polyx::game_heap {

/// While a GameScope lives, the main thread's allocations come from the game's arena.
class GameScope {
 public:
  GameScope();
  ~GameScope();
  GameScope(const GameScope&) = delete;
  GameScope& operator=(const GameScope&) = delete;

 private:
  bool previous_;
};

/// A static field of the game that play changes; it is saved and restored with the arena.
struct StaticField {
  char* at;
  std::size_t size;
};
/// The game's static fields that play changes (defined beside the game's hooks, game_statics.cpp).
const std::vector<StaticField>& Statics();

/// False in a build with sanitizers, whose own allocator must serve every allocation: there is
/// no arena, and a saved state is restored by playing the game again (see GameSession).
bool Available();

/// True once the arena has been reserved (the first GameScope does it).
bool Ready();
/// Bytes of the arena in use (its high-water mark).
std::size_t ArenaBytes();

/// A saved state: the arena's used part and the game's changing static fields.
///
/// The latest snapshot taken (or restored) is watched: its pages are write-protected and the
/// first write to each is noted, so restoring it copies back only the pages the game wrote since.
/// Restoring any other snapshot copies all of it.
class Snapshot {
 public:
  Snapshot() = default;
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  ~Snapshot();
  /// Saves the state now. Call it between frames, outside any GameScope.
  void Take();
  /// Puts the state of the last Take back. Everything the game allocated since is gone.
  void Restore();
  bool Taken() const { return !arena_.empty(); }
  std::size_t Bytes() const;

 private:
  std::vector<char> arena_;
  std::vector<std::vector<char>> statics_;
};

}  // namespace polyx::game_heap
