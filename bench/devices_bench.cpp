// Devices at the fixed frame time: a swipe that ends in a portal send, played until the board
// rests, and a full rotator turn carrying two blocks, played until it rests.
#include <benchmark/benchmark.h>

#include <string>

#include "play/session.h"
#include "board/controls.h"
#include "board/movement.h"
#include "devices/rotator.h"
#include "scenes/level_text.h"

namespace {

using namespace tomeli;

LevelDesc level(const std::string& legend, const std::string& grid) {
  std::string text =
      "title: Bench\npar: 1\nbase: #000000\nconnector: #ffffff\ncolor r: #ff0000\ncolor b: #0000ff\nlegend:\n" + legend +
      "grid:\n" + grid;
  return *parseLevel(text, "bench.lvl").level;
}

// Reports frames per cycle and the time of one frame.
void report(benchmark::State& state, double frames) {
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every swipe right slides the block off the left door into the right one, which sends it
// back to the left door: the same cycle each time.
void BM_PortalSwipeToRest(benchmark::State& state) {
  Session s({level("  1 = door a\n",
                   "#######\n"
                   "#1.r.1#\n"
                   "#R#####\n"
                   "#######\n")});
  s.step();
  s.swipe(Directions::right);
  s.settle();
  pf::Transform& block = s.world().findOne<Movement>()->transform();
  double frames = 0;
  for (auto _ : state) {
    const double t0 = s.world().time();
    s.swipe(Directions::right);
    s.settle();
    frames += (s.world().time() - t0) / kFrameTime;
  }
  // Slid right without a send, the block would rest on the right door.
  if (block.position().x != 1) state.SkipWithError("the block was not sent back to the left door");
  report(state, frames);
}
BENCHMARK(BM_PortalSwipeToRest)->Unit(benchmark::kMicrosecond);

// A hub with two loaded arms. Each cycle arms the arms as a swipe does and starts a turn;
// both blocks are caught by the arms' volume switch and carried through the quarter turn.
void BM_RotatorTurnToRest(benchmark::State& state) {
  Session s({level("  1 = rotator cw\n  2 = arm 1 r\n  3 = arm 1 b\n",
                   "#######\n"
                   "#R##.##\n"
                   "##.213#\n"
                   "####.##\n"
                   "#######\n")});
  s.step();
  Controls& c = *s.controls();
  Rotator& hub = *s.world().findOne<Rotator>();
  pf::Transform& red = s.world().findOne<Movement>()->transform();
  const pf::Vec3 centre = hub.transform().position(), start = red.position();
  double frames = 0;
  for (auto _ : state) {
    const double t0 = s.world().time();
    c.swiped.raise();
    hub.CallRotation();
    s.settle();
    frames += (s.world().time() - t0) / kFrameTime;
  }
  // Clockwise from above: a quarter turn takes (dx, dz) from the hub to (dz, -dx).
  pf::Vec3 expect = start - centre;
  for (long i = 0; i < static_cast<long>(state.iterations() % 4); ++i) expect = {expect.z, 0, -expect.x};
  pf::Vec3 off = red.position() - (centre + expect);
  if (off.x * off.x + off.z * off.z > 0.01f) state.SkipWithError("the arms did not carry the block");
  report(state, frames);
}
BENCHMARK(BM_RotatorTurnToRest)->Unit(benchmark::kMicrosecond);

}  // namespace
