// The generator: proved levels per minute for each piece mix at pars 8 to 12, on the
// default 6 x 6 board with two colours and three blocks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "play/generator.h"

namespace {

using namespace tomeli;

const char* kMixes[] = {"obstacles", "paths", "doors", "changers", "rotators", "obstacles,paths,doors,changers"};

// Generates kLevels levels a seed, for as many seeds as the benchmark runs, and counts the
// levels a minute and the boards drawn for each level kept.
void generate(benchmark::State& state, GenerateOptions o, size_t maxBoards, const std::string& label) {
  o.parMin = 8;
  o.parMax = 12;
  constexpr int kLevels = 5;
  size_t levels = 0, boards = 0;
  uint64_t seed = 1;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    o.seed = seed++;
    Generator g(o);
    for (int found = 0; found < kLevels && g.stats().candidates < maxBoards;)
      if (g.step(0)) ++found, ++levels;
    boards += g.stats().candidates;
  }
  state.SetLabel(label);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["levels_per_min"] = static_cast<double>(levels) * 60.0 / seconds;
  state.counters["boards_per_level"] = levels ? static_cast<double>(boards) / static_cast<double>(levels) : 0.0;
}

void BM_Generate(benchmark::State& state) {
  GenerateOptions o;
  std::string error;
  parsePieceMix(kMixes[state.range(0)], o, error);
  generate(state, o, 60, pieceMixName(o));
}
BENCHMARK(BM_Generate)->DenseRange(0, 5)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The late game's mixes on the same 6 x 6 board at pars 8 to 12: two of a device, five
// colours, targets on arms, and every device that the shortest solution must use.
struct LateMix {
  const char* pieces;
  int rotators, changers, colours, blocks;
  bool targetsOnArms, useAll;
};
const LateMix kLateMixes[] = {
    {"obstacles,paths,rotators", 2, 1, 2, 3, false, false},
    {"obstacles,paths,changers", 1, 2, 2, 3, false, false},
    {"obstacles,paths,rotators,changers", 1, 1, 2, 3, false, false},
    {"obstacles,paths", 1, 1, 5, 5, false, false},
    {"obstacles,paths,rotators", 1, 1, 2, 3, true, false},
    {"obstacles,paths,doors,rotators,changers", 1, 1, 2, 3, false, true},
};

void BM_GenerateLate(benchmark::State& state) {
  const LateMix& m = kLateMixes[state.range(0)];
  GenerateOptions o;
  std::string error;
  parsePieceMix(m.pieces, o, error);
  o.rotatorCount = m.rotators;
  o.changerCount = m.changers;
  o.colours = m.colours;
  o.blocks = m.blocks;
  o.targetsOnArms = m.targetsOnArms;
  if (m.useAll) o.mustUse = {"doors", "rotator", "changer"};
  generate(state, o, 200,
           pieceMixName(o) + (m.colours > 2 ? ", " + std::to_string(m.colours) + " colours" : "") +
               (m.useAll ? ", every device used" : ""));
}
BENCHMARK(BM_GenerateLate)->DenseRange(0, 5)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
