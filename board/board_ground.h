// What each cell of the level's board is, read from the scene as the builder made it: floor,
// closed (an obstacle, a rotator's hub, the board's closed edge), a colour path. The
// invariants of a board at rest and the devices that put blocks down read it.
#pragma once
#include <map>
#include <set>
#include <utility>

#include "platform/world.h"

namespace tomeli {

// A cell by its world (x, z).
using CellXZ = std::pair<long, long>;
CellXZ cellAt(pf::Vec3 p);

class BoardGround {
 public:
  explicit BoardGround(const pf::World& world);
  bool floor(CellXZ c) const { return floor_.count(c) != 0; }
  bool closed(CellXZ c) const { return closed_.count(c) != 0; }
  // The gate colour of the path on the cell, or none.
  const pf::Color* path(CellXZ c) const;
  // A block may come to rest here: floor, not closed, and no path.
  bool restable(CellXZ c) const { return floor(c) && !closed(c) && !path(c); }

 private:
  std::set<CellXZ> floor_, closed_;
  std::map<CellXZ, pf::Color> paths_;
};

}  // namespace tomeli
