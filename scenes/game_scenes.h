// The game's two scenes as scene data: the intro (scene 0), whose title reveal loads the
// game scene (scene 1) with the persistent state, sound pool, haptics, the level loader and
// every level, the menus, the language chooser, the rating prompt, the back key, sharing,
// links, credits and decorations.
#pragma once
#include <memory>
#include <vector>

#include "platform/world.h"
#include "scenes/daily_source.h"
#include "scenes/level_text.h"

namespace tomeli {

// The screen the controls are laid out on (pixels, y up); a front-end scales it.
inline constexpr float kScreenWidth = 540, kScreenHeight = 960;

struct GameSetup {
  std::vector<LevelDesc> levels;
  std::vector<Chapter> chapters;  // the pack's chapters (`first` indexes `levels`), if any
  // Level indices whose clearing may open the rating prompt.
  int rate1 = 6, rate2 = 20, rate3 = 39, rate4 = 54;
  // The daily puzzle behind the menu's Daily button; no button without it.
  std::shared_ptr<DailySource> daily;
};

// Registers scene 0 (intro) and scene 1 (game) with the world; load scene 0 to start.
void addGameScenes(pf::World& world, GameSetup setup);

void buildIntroScene(pf::World& world);
void buildGameScene(pf::World& world, const GameSetup& setup);

}  // namespace tomeli
