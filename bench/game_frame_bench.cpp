// One frame of the game scene on the pack's largest level, headless at 1/60 s: at rest (input
// open, nothing moving) and while blocks travel (a swipe every time the board comes to rest,
// so most frames carry travel and some carry a whole resolution).
#include <benchmark/benchmark.h>

#include "play/session.h"
#include "board/controls.h"
#include "scenes/pack.h"

namespace {

using namespace tomeli;

const LevelDesc& largestLevel() {
  static const LevelPack pack = loadLevelPack();
  return tomeli::largestLevel(pack);
}

void BM_GameFrameAtRest(benchmark::State& state) {
  Session s({largestLevel()});
  s.step();
  s.settle();
  s.step(600);  // the first swipe's effects and the spinning decorations settle in
  for (auto _ : state) s.step();
  state.SetLabel(largestLevel().title);
}
BENCHMARK(BM_GameFrameAtRest)->Unit(benchmark::kNanosecond);

void BM_GameFrameBlocksMoving(benchmark::State& state) {
  Session s({largestLevel()});
  s.step();
  s.settle();
  const Directions order[] = {Directions::right, Directions::up, Directions::left, Directions::down};
  size_t k = 0, travelling = 0, frames = 0;
  pf::Input& in = s.world().input();
  const pf::Vec2 centre{270, 480};
  bool began = false;
  Controls* c = s.controls();
  for (auto _ : state) {
    // Feeds the next swipe's two touch frames as the board opens again.
    if (c->atRest() && !began) {
      in.setTouches({{0, pf::TouchPhase::began, centre}});
      began = true;
    } else if (began) {
      in.setTouches({{0, pf::TouchPhase::ended, centre + swipeDelta(order[k++ % 4], 200)}});
      began = false;
    }
    s.step();
    ++frames;
    travelling += !c->atRest();
  }
  state.counters["moving_share"] = static_cast<double>(travelling) / static_cast<double>(frames);
  state.SetLabel(largestLevel().title);
}
BENCHMARK(BM_GameFrameBlocksMoving)->Unit(benchmark::kNanosecond);

}  // namespace
