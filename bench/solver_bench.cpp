// The solver on shipped levels: states explored per second of wall time. The state graph's
// mapping too (what check runs): one large level, and the whole pack on one thread, mapped
// quickly and as a drawn game plays (the reference it must match).
#include <benchmark/benchmark.h>

#include "play/solver.h"
#include "play/state_graph.h"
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

void mapCounters(benchmark::State& state, size_t states) {
  state.counters["states"] = static_cast<double>(states) / static_cast<double>(state.iterations());
  state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}

// range(0): the level; range(1): 1 to map as drawn.
void BM_MapLevel(benchmark::State& state) {
  static const LevelPack pack = loadLevelPack();
  const LevelDesc& level = pack.levels.at(static_cast<size_t>(state.range(0)));
  ExploreLimits limits;
  limits.asDrawn = state.range(1) != 0;
  size_t states = 0;
  for (auto _ : state) {
    StateGraph g = exploreLevel(level, limits);
    if (g.outcome != StateGraph::Outcome::complete) state.SkipWithError("incomplete");
    states += g.next.size();
  }
  state.SetLabel(level.title + (limits.asDrawn ? " (as drawn)" : ""));
  mapCounters(state, states);
}
// The pack's largest graph (Summit, 4,724 states) and the level that was slowest to map.
BENCHMARK(BM_MapLevel)->Args({96, 0})->Args({96, 1})->Args({89, 0})->Args({89, 1})->Unit(benchmark::kMillisecond);

// Every level of the pack, one after another on one thread: check's work without its threads.
void BM_MapPack(benchmark::State& state) {
  static const LevelPack pack = loadLevelPack();
  ExploreLimits limits;
  limits.asDrawn = state.range(0) != 0;
  size_t states = 0;
  for (auto _ : state)
    for (const LevelDesc& l : pack.levels) {
      StateGraph g = exploreLevel(l, limits);
      if (g.outcome != StateGraph::Outcome::complete) state.SkipWithError("incomplete");
      states += g.next.size();
    }
  state.counters["levels"] = static_cast<double>(pack.levels.size());
  mapCounters(state, states);
}
BENCHMARK(BM_MapPack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
