// The engine's one seedable source of random numbers; same seed, same sequence, on any platform.
#pragma once
#include <cstdint>

#include "platform/math.h"

namespace pf {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed) { state_ = seed; }
  uint64_t next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float value() { return static_cast<float>(next() >> 40) / 16777216.0f; }  // [0, 1)
  float range(float lo, float hi) { return lo + (hi - lo) * value(); }
  int rangeInt(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // In 64 bits: the span between two ints need not fit in one.
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(next() % span));
  }
  Vec3 insideUnitSphere() {
    for (;;) {
      Vec3 p{range(-1, 1), range(-1, 1), range(-1, 1)};
      if (p.sqrLength() <= 1) return p;
    }
  }

 private:
  uint64_t state_;
};

}  // namespace pf
