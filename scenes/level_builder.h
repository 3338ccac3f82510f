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

// Where the tutorial hands stand, and a hint's hand: in the row in front of the board, above
// the floor; `step` cells right of the middle.
inline constexpr float kHandHeight = 0.6f, kHandRowZ = -1;
inline pf::Vec3 handSpot(const LevelDesc& level, int step = 0) {
  return {static_cast<float>(level.cols) / 2 + static_cast<float>(step), kHandHeight, kHandRowZ};
}

pf::Color toColor(const LevelColor& c);

// The template of one level. It keeps its own shared materials, which the game manager
// repaints with the level's palette each time the level is built.
pf::Prefab levelTemplate(const LevelDesc& level);

}  // namespace tomeli
