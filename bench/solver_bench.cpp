// The solver on shipped levels: states explored per second of wall time. The state graph's
// mapping too (what check runs): one large level, and the whole pack on one thread, mapped
// quickly and as a drawn game plays (the reference it must match).
#include <benchmark/benchmark.h>

#include "play/solver.h"
#include "play/state_graph.h"
#include "scenes/pack.h"

namespace {

using namespace tomeli;

// A shipped level by its file name, so that the benchmarks keep their levels when the
// pack's order changes.
const LevelDesc& shipped(const char* file) {
  static const LevelPack pack = loadLevelPack();
  for (const LevelDesc& l : pack.levels)
    if (l.file.ends_with(std::string("/") + file)) return l;
  return pack.levels.front();
}

void BM_SolveLevel(benchmark::State& state, const char* file) {
  const LevelDesc& level = shipped(file);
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
// A portal level, a rotator level, a colour-changer level, and three of the late game's
// largest: Dyer's wheel, Upswing and the finale.
BENCHMARK_CAPTURE(BM_SolveLevel, portal, "hall-of-doors.lvl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveLevel, rotator, "clockwork.lvl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveLevel, changer, "junction.lvl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveLevel, dyers_wheel, "dyers-wheel.lvl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveLevel, upswing, "upswing.lvl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveLevel, finale, "finale.lvl")->Unit(benchmark::kMillisecond);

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

// `asDrawn`: mapped as a drawn game plays.
void BM_MapLevel(benchmark::State& state, const char* file, bool asDrawn) {
  const LevelDesc& level = shipped(file);
  ExploreLimits limits;
  limits.asDrawn = asDrawn;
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
BENCHMARK_CAPTURE(BM_MapLevel, finale, "finale.lvl", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapLevel, finale_as_drawn, "finale.lvl", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapLevel, summit, "summit.lvl", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapLevel, summit_as_drawn, "summit.lvl", true)->Unit(benchmark::kMillisecond);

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
