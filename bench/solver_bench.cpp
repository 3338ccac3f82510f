// The solver on shipped levels: states explored per second of wall time.
#include <benchmark/benchmark.h>

#include "play/solver.h"
#include "scenes/pack.h"

namespace {

using namespace tomeli;

void BM_SolveLevel(benchmark::State& state) {
  static const LevelPack pack = loadLevelPack();
  const LevelDesc& level = pack.levels.at(static_cast<size_t>(state.range(0)));
  size_t states = 0, swipes = 0;
  for (auto _ : state) {
    SolveResult r = solveLevel(level);
    if (r.outcome != SolveResult::Outcome::solved) state.SkipWithError("not solved");
    states += r.states;
    swipes += r.swipes;
  }
  state.SetLabel(level.title);
  state.counters["states"] = static_cast<double>(states) / static_cast<double>(state.iterations());
  state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
  state.counters["swipes_per_s"] = benchmark::Counter(static_cast<double>(swipes), benchmark::Counter::kIsRate);
}
// A portal level, a rotator level, a colour-changer level, and the three levels with the
// most states to search: Junction, Labyrinth and the finale.
BENCHMARK(BM_SolveLevel)->Arg(29)->Arg(32)->Arg(36)->Arg(34)->Arg(53)->Arg(59)->Unit(benchmark::kMillisecond);

// Every level of the pack without devices, one after another (bench/python_bfs.py times a
// plain Python search over the same ones beside this).
void BM_SolveLevelsWithoutDevices(benchmark::State& state) {
  static const LevelPack pack = loadLevelPack();
  std::vector<const LevelDesc*> plain;
  for (const LevelDesc& l : pack.levels) {
    bool devices = false;
    for (const Cell& c : l.cells)
      for (const Piece& p : c.pieces)
        devices = devices || p.kind == PieceKind::door || p.kind == PieceKind::rotator || p.kind == PieceKind::arm ||
                  p.kind == PieceKind::changer || p.kind == PieceKind::drop || p.kind == PieceKind::cube;
    if (!devices) plain.push_back(&l);
  }
  size_t swipes = 0;
  for (auto _ : state)
    for (const LevelDesc* l : plain) {
      SolveResult r = solveLevel(*l);
      if (r.outcome != SolveResult::Outcome::solved) state.SkipWithError("not solved");
      swipes += r.swipes;
    }
  state.counters["levels"] = static_cast<double>(plain.size());
  state.counters["swipes_per_s"] = benchmark::Counter(static_cast<double>(swipes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveLevelsWithoutDevices)->Unit(benchmark::kMillisecond);

}  // namespace
