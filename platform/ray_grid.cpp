/*
 * Bins world boxes into unit cells in two passes: the first counts how many boxes touch each cell,
 * the second writes entry numbers into one flat array at the offsets those counts give. Both
 * passes use the same span of cells for a box, so the second fills exactly the slots the first
 * reserved. The float to cell mapping clamps to the edge cells, so a query far off the grid still
 * lands on a valid index.
 */
#include "platform/ray_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/physics.h"

namespace pf {

namespace {
// Widens each box when it is binned, so a face on a cell border also lands in the neighbouring
// cell, whichever way a query rounds.
constexpr float kMargin = 1e-3f;  // far above float rounding at board sizes
constexpr int kMaxCells = 1 << 16;
}  // namespace

// Clamped as floats first (a coordinate far off the grid must not overflow the int); past
// zero, truncation is the floor.
int RayGrid::cellX(float x) const {
  const float v = x - originX_;
  return v > 0 ? (v < static_cast<float>(width_ - 1) ? static_cast<int>(v) : width_ - 1) : 0;
}
int RayGrid::cellZ(float z) const {
  const float v = z - originZ_;
  return v > 0 ? (v < static_cast<float>(depth_ - 1) ? static_cast<int>(v) : depth_ - 1) : 0;
}

bool RayGrid::build(const std::vector<Collider*>& colliders, bool (*keep)(const Collider&)) {
  entries_.clear();
  float lx = INFINITY, lz = INFINITY, hx = -INFINITY, hz = -INFINITY;
  bool finite = true;
  for (size_t i = 0; i < colliders.size(); ++i) {
    if (!keep(*colliders[i])) continue;
    Collider::Box b = colliders[i]->worldBox();
    finite = finite && std::isfinite(b.min.x) && std::isfinite(b.min.z) && std::isfinite(b.max.x) && std::isfinite(b.max.z);
    entries_.push_back({colliders[i], b.min, b.max, colliders[i]->creation()});
    lx = std::min(lx, b.min.x);
    lz = std::min(lz, b.min.z);
    hx = std::max(hx, b.max.x);
    hz = std::max(hz, b.max.z);
  }
  usable = false;
  if (entries_.empty()) {
    lx = lz = hx = hz = 0;
  }
  // A box with a non-finite corner, or a world far wider than a board: the full scan answers.
  if (!finite) return false;
  // One spare cell lies around the boxes: x from 0.5 to 4.5 gives width 4 + 3 = 7 and origin -0.5,
  // so the boxes span cells 1 to 5. Doubles keep the size test below ahead of any int overflow.
  const double w = std::floor(static_cast<double>(hx) - lx) + 3, d = std::floor(static_cast<double>(hz) - lz) + 3;
  if (w * d > kMaxCells) return false;
  originX_ = lx - 1;
  originZ_ = lz - 1;
  width_ = static_cast<int>(w);
  depth_ = static_cast<int>(d);

  const size_t cells = static_cast<size_t>(width_) * static_cast<size_t>(depth_);
  cellStart_.assign(cells + 1, 0);
  auto span = [&](const Entry& e, int& x0, int& x1, int& z0, int& z1) {
    x0 = cellX(e.min.x - kMargin);
    x1 = cellX(e.max.x + kMargin);
    z0 = cellZ(e.min.z - kMargin);
    z1 = cellZ(e.max.z + kMargin);
  };
  int x0, x1, z0, z1;
  for (const Entry& e : entries_) {
    span(e, x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) ++cellStart_[static_cast<size_t>(z * width_ + x) + 1];
  }
  // Counts were stored one slot up, so the running sum leaves each cell's start: counts 2, 0, 3
  // become 0, 2, 2, 5.
  for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellItems_.resize(cellStart_[cells]);
  // A write cursor for each cell; cellStart_ itself must stay intact for lookups.
  fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    span(entries_[i], x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) cellItems_[fill_[static_cast<size_t>(z * width_ + x)]++] = static_cast<unsigned>(i);
  }
  seen_.assign(entries_.size(), 0);
  stamp_ = 0;
  usable = true;
  return true;
}

}  // namespace pf
