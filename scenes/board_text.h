// The board as text, seen from above, as it stands now. Every kind of piece has its own
// character (kBoardSymbols); a lowercase letter is a block of that palette colour (standing
// on whatever is below it) and an uppercase letter a target of it. No piece shares a
// character with a palette letter, so an orange target 'O' never reads as anything else.
// Drops have none: they show only while they fly.
#pragma once
#include <string>

#include "platform/world.h"
#include "scenes/level_text.h"

namespace tomeli {

struct BoardSymbol {
  char symbol;
  const char* name;
};

inline constexpr BoardSymbol kBoardSymbols[] = {
    {'#', "obstacle"}, {'-', "outside"}, {'.', "floor"},   {'=', "colour path"}, {'*', "door"},
    {'@', "rotator"},  {'+', "arm"},     {'%', "changer"}, {'&', "cube"},
};

std::string boardText(const pf::World& world, const LevelDesc& level);

// The palette letter of a block's colour, or `none` when no palette colour matches.
char paletteLetter(const LevelDesc& level, pf::Color colour, char none);

// One line that names the characters of `level`'s board text, in the order of
// kBoardSymbols, then its blocks and targets by palette letter:
// "legend: # obstacle  . floor  * door  r b blocks  R B targets".
std::string boardLegend(const LevelDesc& level);

}  // namespace tomeli
