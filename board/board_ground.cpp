#include "board/board_ground.h"

#include <cmath>

#include "board/movement.h"

namespace tomeli {

CellXZ cellAt(pf::Vec3 p) { return {std::lround(p.x), std::lround(p.z)}; }

BoardGround::BoardGround(const pf::World& world) {
  // Floor is the builder's "Floor" tiles among the design parts, read relative to the board,
  // which the swipe effect jolts.
  for (const pf::GameObject* f : world.findAllWithTag("Design"))
    if (f->name.rfind("Floor ", 0) == 0) floor_.insert(cellAt(f->transform().localPosition));
  for (const pf::GameObject* o : world.findAllWithTag("BlockRay")) closed_.insert(cellAt(o->transform().position()));
  for (const pf::GameObject* p : world.findAllWithTag("ColorPath"))
    paths_[cellAt(p->transform().position())] = pathColor(p->transform());
}

const pf::Color* BoardGround::path(CellXZ c) const {
  auto it = paths_.find(c);
  return it == paths_.end() ? nullptr : &it->second;
}

}  // namespace tomeli
