#pragma once
// The coroutine library types under one name. The standard header is <coroutine>; the browser
// build's library (libc++ 14) still ships them as <experimental/coroutine> only.
#if __has_include(<coroutine>)
#include <coroutine>
namespace polyx::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace polyx::coro
#else
#include <experimental/coroutine>
namespace polyx::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace polyx::coro
#endif
