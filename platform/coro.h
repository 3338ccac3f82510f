// C++20 coroutines from <coroutine>, or <experimental/coroutine> where only that exists
// (clang 14 with libc++ 13, the browser build).
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
namespace pf::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace pf::coro
#else
#include <experimental/coroutine>
namespace pf::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace pf::coro
#endif
