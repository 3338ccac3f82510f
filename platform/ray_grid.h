// The ray casts' index: every collider's world box, binned on a uniform grid of unit cells
// over the board's x-z plane. A ray along a row or a column (every slide's ray) visits only
// the cells of its line; any other ray visits the cells its segment's bounds cover, so no ray
// misses a collider the full scan would hit. Built again when the pose count moves.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace pf {

class Collider;

class RayGrid {
 public:
  struct Entry {
    Collider* collider;
    Vec3 min, max;   // the world box as the grid was built
    unsigned long long order;  // creation number, for ties
  };
  // Bins those of `colliders` (creation order) that `keep` takes; false when their extent is
  // too wide for a grid.
  bool build(const std::vector<Collider*>& colliders, bool (*keep)(const Collider&));
  // Calls f(entry) once for every collider binned in a cell that the box [lo, hi] touches.
  template <class F>
  void visit(Vec3 lo, Vec3 hi, F&& f) const;
  std::uint64_t builtAt = ~std::uint64_t{0};  // pose count of the last build
  bool usable = false;

 private:
  int cellX(float x) const;
  int cellZ(float z) const;
  std::vector<Entry> entries_;
  std::vector<unsigned> cellStart_, cellItems_, fill_;  // cell i holds items [start[i], start[i+1])
  mutable std::vector<std::uint32_t> seen_;      // entry -> stamp of the last visit
  mutable std::uint32_t stamp_ = 0;
  float originX_ = 0, originZ_ = 0;
  int width_ = 0, depth_ = 0;
};

template <class F>
void RayGrid::visit(Vec3 lo, Vec3 hi, F&& f) const {
  const int x0 = cellX(lo.x), x1 = cellX(hi.x), z0 = cellZ(lo.z), z1 = cellZ(hi.z);
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    stamp_ = 1;
  }
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const size_t cell = static_cast<size_t>(z) * static_cast<size_t>(width_) + static_cast<size_t>(x);
      for (unsigned i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const unsigned e = cellItems_[i];
        if (seen_[e] == stamp_) continue;
        seen_[e] = stamp_;
        f(entries_[e]);
      }
    }
}

}  // namespace pf
