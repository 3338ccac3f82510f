// Where blocks will stand once what is under way has come to rest: the end of a block's
// slide, the far door of a door that holds it, the cell an arm's turn takes it to. The doors
// and rotators ask before they put a block down, so that no two blocks come to rest on one
// cell whichever device moves them.
#pragma once
#include <vector>

#include "board/board_ground.h"
#include "platform/world.h"

namespace tomeli {

class Movement;

// `m` may stand on `cell` then (a device may still decide between two places).
bool mayStandOn(const pf::World& w, const Movement& m, CellXZ cell);

// A door holds `m` to send it, or an arm carries it round: an arm takes no block that either
// holds, a door none that an arm carries.
bool heldByADoor(const pf::World& w, const Movement& m);
bool carriedByAnArm(const pf::World& w, const Movement& m);

// Something under way may still move a block: a door holds or sends one, an arm carries one
// or its rotator turns, or a block still slides on a board where it may yet touch a door or
// an arm (which could then send or carry off a block that already rests).
bool blocksMayStillMove(const pf::World& w);

// The blocks, but `a` and `b`, that may stand on `cell` then.
std::vector<Movement*> boundFor(const pf::World& w, CellXZ cell, const pf::GameObject* a = nullptr,
                                const pf::GameObject* b = nullptr);

}  // namespace tomeli
