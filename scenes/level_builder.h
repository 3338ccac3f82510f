// Turns a level description into a level template: instantiating it at the world origin
// builds the coordinator, game manager and board effect, the board, blocks, targets, colour
// paths, resting points, blockers and the fade, all created before any of them starts.
#pragma once
#include <string>

#include "platform/world.h"
#include "scenes/level_text.h"

namespace tomeli {

// Block and board geometry.
inline constexpr float kBlockSize = 0.9f;    // solid box of a block; neighbours never touch
inline constexpr float kVolumeSize = 0.5f;   // trigger volume of a target or device
inline constexpr float kRestingSize = 0.5f;  // a resting point's box, hit by slide rays

pf::Color toColor(const LevelColor& c);

// The template of one level. It keeps its own shared materials, which the game manager
// repaints with the level's palette each time the level is built.
pf::Prefab levelTemplate(const LevelDesc& level);

}  // namespace tomeli
