// A count of every change to where a collider sits: transform poses, parents, collider boxes,
// colliders made or freed. Ray casts keep their grid while the count stands still, so a board
// at rest answers every block's ray from one grid. One count a thread: a world lives on one.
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
template <class T>
class Tracked : public T {
 public:
  template <class... A>
  explicit Tracked(A&&... a) : T{std::forward<A>(a)...} {}
  Tracked(const Tracked& o) : T(o) {}
  Tracked& operator=(const T& v) {
    T::operator=(v);
    posesChanged();
    return *this;
  }
  Tracked& operator=(const Tracked& v) { return *this = static_cast<const T&>(v); }
  Tracked& operator+=(const T& v) { return *this = static_cast<const T&>(*this) + v; }
  Tracked& operator-=(const T& v) { return *this = static_cast<const T&>(*this) - v; }
};

}  // namespace pf
