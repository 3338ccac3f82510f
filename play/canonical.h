// The canonical form of a level: one text for every board that plays the same puzzle.
//
// Two boards are the same puzzle when one is the other turned, mirrored or recoloured:
// - the slide rules treat the four directions alike (each is the other three turned), so a
//   turned or mirrored board plays the turned or mirrored swipes to the same states;
// - a rotator has a handedness: the mirror image of a clockwise hub turns counter-clockwise,
//   so under the four mirrors the turning sense flips and under the four turns it stays (a
//   board with a cw hub and its mirror with a ccw hub are one puzzle, with a cw hub they are
//   not);
// - the rules only ever ask whether two colours are equal, so renaming the palette changes
//   nothing; colours are numbered in the order they first appear;
// - door pairs are numbered the same way, and a drop is written where it matters, on the path
//   cells it paints (naming its changer), not where it stands;
// - an obstacle and the outside of the board stop a slide alike, so both read as closed and
//   the closed margin around the board is cut off.
// The look of a level (title, colours' values, style, hands) is not part of it.
#pragma once
#include <string>

#include "scenes/level_text.h"

namespace tomeli {

std::string canonicalForm(const LevelDesc& level);

}  // namespace tomeli
