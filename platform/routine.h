// Resumable routines as C++20 coroutines.
//
//   Routine ShakeIt() {
//     while (intensity > 0) { ...; co_await nextFrame(); }
//   }
//   startRoutine(ShakeIt(), "ShakeIt");
//
// The body runs at once when the routine is called, up to its first wait, so the first step
// happens inside the call that starts it. A routine ends when its object is destroyed or
// deactivated. `co_await seconds(s)` resumes on the first frame at or after now + s;
// `co_await nextFrame()` resumes in the next frame.
#pragma once
#include <cstddef>
#include <exception>
#include <utility>

#include "platform/coro.h"

namespace pf {

enum class WaitKind { none, nextFrame, seconds };

// Routine frames come from a per-thread pool of freed frames by size: the few kinds of routine
// a game runs reuse their frames, so starting one allocates nothing once the pool is warm.
void* takeRoutineFrame(std::size_t size);
void giveRoutineFrame(void* frame, std::size_t size) noexcept;

class Routine {
 public:
  struct promise_type {
    static void* operator new(std::size_t size) { return takeRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { giveRoutineFrame(frame, size); }
    WaitKind wait = WaitKind::none;
    float waitSeconds = 0;
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_never initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool done() const { return !h_ || h_.done(); }
  WaitKind waitKind() const { return h_ ? h_.promise().wait : WaitKind::none; }
  float waitSeconds() const { return h_ ? h_.promise().waitSeconds : 0; }
  void resume() {
    if (h_ && !h_.done()) h_.resume();
  }
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }

 private:
  Handle h_;
};

struct WaitSeconds {
  float s;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::seconds;
    h.promise().waitSeconds = s;
  }
  void await_resume() const noexcept {}
};

struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::nextFrame;
    h.promise().waitSeconds = 0;
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds seconds(float s) { return {s}; }
inline WaitNextFrame nextFrame() { return {}; }

}  // namespace pf
