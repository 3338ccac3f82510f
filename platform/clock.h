// Frame time, delayed calls by name, and the frame loop's order of work.
//
// One frame, World::step(dt), does in this order:
//   1. time += dt; deltaTime = dt.
//   2. Start: every enabled component on an active object that has not started yet gets
//      start(), in creation order (components made by those starts are started too).
//   3. Physics: trigger-volume contacts are worked out from the current world poses;
//      onTouchEnd for pairs that stopped overlapping, then onTouchBegin for new pairs.
//   4. Update: update() of every started, enabled component on an active object, in
//      creation order. Input fed for this frame is read here; whether the pointer is over
//      a control is taken once as this step begins.
//   5. Delayed calls whose time has come (due time <= time), earliest due first, then in
//      the order they were scheduled.
//   6. Routines whose wait is over (one frame, or their seconds), in the order they
//      started waiting.
//   7. Tweens advance by dt; a tween that ends lands exactly on its end value, then its
//      completion callback runs.
//   8. End of frame: a requested scene load happens, destroyed objects are freed, and the
//      input of this frame is cleared.
// Objects built during a frame get their creation and enable hooks at once and start in
// step 2 of the next frame. Times are compared with a 1e-6 s tolerance so that waits of a
// whole number of fixed frames end on that frame.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ref.h"

namespace pf {

class Component;
class GameObject;

inline constexpr double kTimeTolerance = 1e-6;

class Clock {
 public:
  double time() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  unsigned long long frameCount() const { return frames_; }

  void schedule(Component& owner, const std::string& name, float delay, std::function<void()> fn);
  bool isScheduled(const Component& owner, const std::string& name) const;
  void cancel(const Component& owner, const std::string& name);
  // Runs every due call whose object still exists; calls scheduled meanwhile wait for a later frame.
  void runDue();
  size_t pending() const { return calls_.size(); }
  // f(owner, name) for every call still waiting.
  template <class F>
  void forEachPending(F&& f) const {
    for (auto& c : calls_)
      if (c.object) f(c.owner, c.name);
  }

  void advance(float dt) {
    seqAtFrameStart_ = seq_;
    time_ += dt;
    deltaTime_ = dt;
    ++frames_;
  }

 private:
  struct Call {
    double due;
    unsigned long long seq;
    const Component* owner;
    Ref<GameObject> object;
    std::string name;
    std::function<void()> fn;
  };
  std::vector<Call> calls_;
  double time_ = 0;
  float deltaTime_ = 0;
  unsigned long long frames_ = 0;
  unsigned long long seq_ = 0;
  unsigned long long seqAtFrameStart_ = 0;
};

}  // namespace pf
