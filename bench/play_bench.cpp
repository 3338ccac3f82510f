// The play layer's costs: a hint from the start of the pack's largest levels (what the
// player waits for, off the frame loop), one slice of it where there is no thread, an
// undo's save and restore of the board, and one frame of the whole game at rest with the
// play layer installed.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_run.h"
#include "play/board_state.h"
#include "play/hint_search.h"
#include "play/session.h"
#include "play/temp_folder.h"
#include "scenes/pack.h"

namespace {

using namespace tomeli;

const LevelPack& pack() {
  static const LevelPack p = loadLevelPack();
  return p;
}

void BM_HintFromStart(benchmark::State& state, const char* file) {
  const LevelDesc* found = &pack().levels.back();
  for (const LevelDesc& l : pack().levels)
    if (l.file.ends_with(std::string("/") + file)) found = &l;
  const LevelDesc& level = *found;
  Session s({level});
  s.step();
  s.settle();
  const BoardState start = Board(s).save();
  HintSearch hint;
  for (auto _ : state) {
    hint.start(level, start, HintSearch::Mode::now);
    auto r = hint.take();
    if (!r || r->outcome != SolveResult::Outcome::solved) state.SkipWithError("no hint");
  }
  state.SetLabel(level.title);
}
BENCHMARK_CAPTURE(BM_HintFromStart, changer, "junction.lvl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HintFromStart, finale, "finale.lvl")->Unit(benchmark::kMillisecond);

// One slice of a hint where there is no thread: what it adds to a frame.
void BM_HintSlice(benchmark::State& state) {
  const LevelDesc& level = pack().levels.back();
  SolveLimits limits;
  limits.slice = HintSearch::kStatesPerSlice;
  auto steps = std::make_unique<SolveSteps>(level, std::nullopt, limits);
  for (auto _ : state) {
    if (steps->step()) {
      state.PauseTiming();
      steps = std::make_unique<SolveSteps>(level, std::nullopt, limits);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_HintSlice)->Unit(benchmark::kMillisecond);

// What an undo does to the board: save at the swipe, put back at the undo.
void BM_UndoSaveAndRestore(benchmark::State& state) {
  Session s({pack().levels.back()});
  s.step();
  s.settle();
  Board board(s);
  for (auto _ : state) {
    BoardState saved = board.save();
    board.restore(saved);
    benchmark::DoNotOptimize(saved);
  }
}
BENCHMARK(BM_UndoSaveAndRestore)->Unit(benchmark::kMicrosecond);

void BM_GameFrameAtRest(benchmark::State& state) {
  TempFolder dir;
  GameSetup setup;
  setup.levels = pack().levels;
  GameRun run(setup, dir.path(), nullptr);
  run.wait(5);
  run.tap("Language OK");
  run.settle();
  for (auto _ : state) run.step();
}
BENCHMARK(BM_GameFrameAtRest)->Unit(benchmark::kMicrosecond);

}  // namespace
