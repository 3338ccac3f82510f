// The part of the game scene that board play needs: the persistent state, the sound pool
// with its sources and clips, the haptic player and the level loader with its levels.
// The whole game scene (menus, languages, rating prompt) builds on this.
#pragma once
#include <vector>

#include "platform/world.h"

namespace tomeli {

class LevelLoader;

struct BoardSceneParts {
  pf::GameObject* state = nullptr;
  pf::GameObject* audio = nullptr;
  LevelLoader* loader = nullptr;
};

// The twelve effect clips, with their lengths in seconds.
struct ClipSpec {
  const char* name;
  float length;
};
const std::vector<ClipSpec>& effectClips();

// Builds the state object, the sound pool, the haptic player and the loader under the
// scene root, in the order the game needs them created.
BoardSceneParts buildBoardScene(pf::World& world, std::vector<pf::Prefab> levels);

}  // namespace tomeli
