// A count of every change that can move, add, remove or switch a collider: the poses of
// transforms with a collider on or below them, parents, collider boxes and trigger flags,
// active and enabled flags, colliders made or freed. Ray casts keep their grid, and the
// contact pass its answer, while the count stands still; a spinning decoration or a block's
// visible child punching about moves no collider and leaves it alone. One count a thread:
// a world lives on one.
#pragma once
#include <cstdint>
#include <utility>

namespace pf {

std::uint64_t firstPoseEpochOfThread();
// Threads start far apart, so a grid built on one thread is never taken as current on another.
inline thread_local std::uint64_t poseEpoch = firstPoseEpochOfThread();
inline void posesChanged() { ++poseEpoch; }

// A pose or box field (Vec3, Quat) that counts its writes. Reads are the plain value; write
// the whole value (`p.localPosition = v`, `+=`, `-=`): a write through `.x` is not counted.
// A watched field counts only while its watch is non-zero (colliders on or below its transform).
template <class T>
class Tracked : public T {
 public:
  template <class... A>
  explicit Tracked(A&&... a) : T{std::forward<A>(a)...} {}
  Tracked(const Tracked& o) : T(o) {}
  void watch(const unsigned* w) { watch_ = w; }
  Tracked& operator=(const T& v) {
    T::operator=(v);
    if (!watch_ || *watch_) posesChanged();
    return *this;
  }
  Tracked& operator=(const Tracked& v) { return *this = static_cast<const T&>(v); }
  Tracked& operator+=(const T& v) { return *this = static_cast<const T&>(*this) + v; }
  Tracked& operator-=(const T& v) { return *this = static_cast<const T&>(*this) - v; }

 private:
  const unsigned* watch_ = nullptr;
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
