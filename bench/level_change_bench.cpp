// Cost of one level change in the game scene with the shipped levels: LoadNextLevel destroys
// the level on the board, builds the next from its template, tints the menus and writes the
// save (synced to disk).
#include <benchmark/benchmark.h>

#include "play/temp_folder.h"
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "play/session.h"
#include "progress/level_loader.h"
#include "scenes/game_scenes.h"
#include "scenes/pack.h"

namespace {

using namespace tomeli;


// The game scene as the intro hands over to it, its first level started.
std::unique_ptr<pf::World> gameScene(const std::string& saveFolder) {
  auto world = std::make_unique<pf::World>();
  world->services().persistentDataPath = saveFolder;
  GameSetup setup;
  setup.levels = loadLevelPack().levels;
  addGameScenes(*world, setup);
  world->loadSceneNow(1);
  world->step(kFrameTime);
  world->step(kFrameTime);
  return world;
}

// The frame after the change frees the old level and starts the new one: timed only when
// `withFrame` is set.
void levelChange(benchmark::State& state, bool withFrame) {
  TempFolder dir;
  auto world = gameScene(dir.path());
  LevelLoader* loader = world->findOne<LevelLoader>();
  if (dir.path().empty() || !loader) {
    state.SkipWithError("no game scene");
    return;
  }
  for (auto _ : state) {
    loader->LoadNextLevel();
    if (!withFrame) state.PauseTiming();
    world->step(kFrameTime);
    if (!withFrame) state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(world->objectCount());
}
BENCHMARK_CAPTURE(levelChange, LoadNextLevel, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(levelChange, LoadNextLevelAndItsFirstFrame, true)->Unit(benchmark::kMicrosecond);

}  // namespace
