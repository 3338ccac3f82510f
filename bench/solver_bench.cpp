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
// A portal level, a rotator level, a colour-changer level and the last level of the pack.
BENCHMARK(BM_SolveLevel)->Arg(29)->Arg(32)->Arg(36)->Arg(59)->Unit(benchmark::kMillisecond);

}  // namespace
