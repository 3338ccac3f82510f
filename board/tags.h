// The tags the game tells scene objects apart by, interned once.
#pragma once
#include "platform/tag.h"

namespace tomeli {

inline const pf::Tag kBlockTag{"Block"};          // a block; trigger volumes react only to it
inline const pf::Tag kWallTag{"Wall"};            // a resting point at the end of a line
inline const pf::Tag kBlockerTag{"BlockRay"};     // an obstacle
inline const pf::Tag kColorPathTag{"ColorPath"};  // a gate only blocks of its colour cross
inline const pf::Tag kDesignTag{"Design"};        // what the swipe board effect moves

}  // namespace tomeli
