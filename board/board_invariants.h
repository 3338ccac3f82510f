// The invariants of a board at rest, written once: every rule keeps them, and the tests, the
// solver and the soak check them after every swipe has come to rest.
//
// - no two blocks on one cell;
// - no block on an obstacle (or a rotator's hub), outside the board, or on a colour path of
//   another colour;
// - every block exactly on a cell (whole x and z, on the board's plane, upright) and let go
//   by every arm;
// - the blocks of the level neither appear nor vanish;
// - input open again: every block steady, no turn or send running.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/world.h"

namespace tomeli {

// One readable line for each broken invariant of the level on the board ("two blocks on
// cell (3, 2)"); empty when the board is sound, or when no level is on it. Cells are world
// (x, z). Call it once the board has come to rest; a won level is not asked to take input.
std::vector<std::string> boardAtRestViolations(const pf::World& world);

// A cleared level: every target holds a block of its colour that stays there, standing on
// the target's cell, neither travelling, nor held by a door, nor carried by an arm. One line
// for each target that does not; empty when the level is not cleared. Ask it in the frame
// the clear is declared and again once the board has come to rest after it.
std::vector<std::string> clearViolations(const pf::World& world);

// The same check, kept for one level that is put through many rest states (the solver's
// mapping): what it reads is found again only when the scene changes shape, the closed
// cells only when a fixed collider moves, and nothing is allocated once it is warm. Gives
// what boardAtRestViolations gives, line for line.
class BoardCheck {
 public:
  explicit BoardCheck(const pf::World& world) : world_(&world) {}
  std::vector<std::string> violations();

 private:
  void find();
  const pf::World* world_;
  unsigned long long shape_ = ~0ull;
  std::uint64_t fixed_ = ~std::uint64_t{0};
  std::vector<const pf::GameObject*> floorTiles_, obstacles_, paths_;
  bool obstaclesFixed_ = false;  // each carries a fixed collider: its moves move the fixed count
  std::vector<pf::Vec3> floorAt_;  // the floor tiles' places when last read
  std::vector<std::pair<long, long>> floor_, closed_, pathCells_;
  std::vector<pf::Color> pathColours_;
};

}  // namespace tomeli
