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
#include <string>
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

}  // namespace tomeli
