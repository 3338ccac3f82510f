// A count of every change that can move, add, remove or switch a collider: the poses of
// transforms with a collider on or below them, parents, collider boxes and trigger flags,
// active and enabled flags, colliders made or freed. Ray casts keep their grid, and the
// contact pass its answer, while the count stands still; a spinning decoration or a block's
// visible child punching about moves no collider and leaves it alone. One count a thread:
// a world lives on one.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace pf {

std::uint64_t firstPoseEpochOfThread();
// Threads start far apart, so a grid built on one thread is never taken as current on another.
inline thread_local std::uint64_t poseEpoch = firstPoseEpochOfThread();
// The same count for what moves colliders without a Rigidbody (walls, obstacles, paths): a
// block's travel leaves it alone, so the grid of the fixed colliders outlives every swipe.
inline thread_local std::uint64_t fixedEpoch = firstPoseEpochOfThread();
inline void posesChanged() {
  ++poseEpoch;
  ++fixedEpoch;
}

// Colliders on a transform and below it: all of them, and those without a Rigidbody.
struct ColliderCount {
  unsigned all = 0, fixed = 0;
};

// A pose or box field (Vec3, Quat) that counts its writes. Reads are the plain value; write
// the whole value (`p.localPosition = v`, `+=`, `-=`): a write through `.x` is not counted.
// A watched field counts only while colliders lie on or below its transform, and moves the
// fixed count only while some of them have no Rigidbody.
template <class T>
class Tracked : public T {
 public:
  template <class... A>
  explicit Tracked(A&&... a) : T{std::forward<A>(a)...} {}
  Tracked(const Tracked& o) : T(o) {}
  void watch(const ColliderCount* w) { watch_ = w; }
  Tracked& operator=(const T& v) {
    // Writing the value it already holds moves nothing: a board put back where it stood
    // leaves the grids built for it. Bit for bit, so that -0 for 0 still counts as a move.
    static_assert(std::is_trivially_copyable_v<T>);
    if (std::memcmp(static_cast<const T*>(this), &v, sizeof(T)) == 0) return *this;
    T::operator=(v);
    if (!watch_) {
      posesChanged();
    } else {
      poseEpoch += watch_->all != 0;
      fixedEpoch += watch_->fixed != 0;
    }
    return *this;
  }
  Tracked& operator=(const Tracked& v) { return *this = static_cast<const T&>(v); }
  Tracked& operator+=(const T& v) { return *this = static_cast<const T&>(*this) + v; }
  Tracked& operator-=(const T& v) { return *this = static_cast<const T&>(*this) - v; }

 private:
  const ColliderCount* watch_ = nullptr;
};

// A flag that counts its changes.
class TrackedFlag {
 public:
  TrackedFlag(bool v = false) : v_(v) {}
  operator bool() const { return v_; }
  TrackedFlag& operator=(bool v) {
    if (v != v_) posesChanged();
    v_ = v;
    return *this;
  }

 private:
  bool v_;
};

}  // namespace pf
