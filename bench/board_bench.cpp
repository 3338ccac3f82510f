// Board play on a 20x20 board with 100 blocks: one block resolution, and a whole swipe cycle
// (every block resolves, then travel until the board is at rest).
#include <benchmark/benchmark.h>

#include <string>

#include "play/session.h"
#include "board/controls.h"
#include "board/movement.h"
#include "scenes/level_text.h"

namespace {

using namespace tomeli;

// 20x20: an obstacle ring, a few obstacles inside, 100 red blocks spread over the floor.
LevelDesc bigBoard() {
  std::string grid;
  int blocks = 0;
  for (int row = 0; row < 20; ++row) {
    for (int col = 0; col < 20; ++col) {
      bool edge = row == 0 || col == 0 || row == 19 || col == 19;
      char c = '.';
      // The target sits in a closed pocket: the board never clears, every cycle plays out.
      bool pocket = (row == 1 && col == 2) || (row == 2 && col == 1);
      if (edge || pocket || (row % 6 == 3 && col % 7 == 3)) c = '#';
      else if (row == 1 && col == 1) c = 'R';
      else if (blocks < 100 && (row * 7 + col * 3) % 3 == 0) { c = 'r'; ++blocks; }
      grid += c;
    }
    grid += '\n';
  }
  std::string text = "title: Bench\npar: 1\nbase: #000000\nconnector: #ffffff\ncolor r: #ff0000\ngrid:\n" + grid;
  return *parseLevel(text, "bench.lvl").level;
}

void BM_BlockResolution(benchmark::State& state) {
  Session s({bigBoard()});
  s.step();
  Controls& c = *s.controls();
  // Resolve only: nobody answers `move`, so no block starts travelling.
  for (auto& m : c.blocks) c.move.unsubscribe(m.get(), "Move");
  const int n = c.blockCount();
  for (auto _ : state) {
    c.MoveRight();
    benchmark::DoNotOptimize(c.readyToMoveBlocks);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["blocks"] = n;
  state.counters["ns_per_block"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlockResolution)->Unit(benchmark::kMicrosecond);

void BM_SwipeCycleToRest(benchmark::State& state) {
  Session s({bigBoard()});
  s.step();
  const Directions order[] = {Directions::right, Directions::down, Directions::left, Directions::up};
  size_t i = 0;
  double frames = 0;
  for (auto _ : state) {
    const double t0 = s.world().time();
    s.swipe(order[i++ % 4]);
    s.settle();
    frames += (s.world().time() - t0) / kFrameTime;
  }
  state.counters["frames_per_cycle"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SwipeCycleToRest)->Unit(benchmark::kMillisecond);

}  // namespace
