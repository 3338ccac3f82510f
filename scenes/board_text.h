// The board as text, seen from above, as it stands now: '#' obstacle, '-' outside the
// board, '.' floor, '=' colour path, 'O' portal door, '@' rotator hub, '+' rotator arm,
// '%' colour changer, an uppercase letter a target, a lowercase letter a block (standing
// on whatever is below it).
#pragma once
#include <string>

#include "platform/world.h"
#include "scenes/level_text.h"

namespace tomeli {

std::string boardText(const pf::World& world, const LevelDesc& level);

// The palette letter of a block's colour, or `none` when no palette colour matches.
char paletteLetter(const LevelDesc& level, pf::Color colour, char none);

}  // namespace tomeli
