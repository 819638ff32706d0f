#pragma once
// Timed routines: C++20 coroutines owned by a behaviour. They end, without running the rest, when
// their object is deactivated or destroyed.
//
//   Routine GameManager::coFoo() { co_await WaitForSeconds(1.5f); DoThing(); }
//   StartRoutine(coFoo());
#include "platform/core/coroutine.h"
#include <cstdint>
#include <exception>

namespace polyx {

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;  ///< what the routine waits for while suspended
    double until = 0.0;              ///< scaled or real time at which a timed wait ends
    float seconds = 0.f;             ///< requested duration, turned into `until` by the scheduler
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { if (h_) h_.destroy(); h_ = o.h_; o.h_ = {}; }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { if (h_) h_.destroy(); }

  /// Gives up ownership of the coroutine (the scheduler takes it).
  Handle Release() { Handle h = h_; h_ = {}; return h; }

 private:
  Handle h_;
};

namespace routine_detail {
template <WaitKind K>
struct Awaiter {
  float seconds = 0.f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = K; h.promise().seconds = seconds; }
  void await_resume() const noexcept {}
};
}  // namespace routine_detail

/// Resumes after `s` seconds of scaled time (stands still while the time scale is 0).
inline routine_detail::Awaiter<WaitKind::ScaledSeconds> WaitForSeconds(float s) { return {s}; }
/// Resumes after `s` seconds of real time, whatever the time scale.
inline routine_detail::Awaiter<WaitKind::RealSeconds> WaitForSecondsRealtime(float s) { return {s}; }
/// Resumes in the routine phase of the next frame.
inline routine_detail::Awaiter<WaitKind::NextFrame> NextFrame() { return {0.f}; }

/// Identifies a started routine (0: none).
using RoutineId = uint64_t;

}  // namespace polyx
