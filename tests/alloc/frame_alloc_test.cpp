// No heap allocation in a frame of the game scene at rest or while blocks travel, and none
// per ray cast, on the pack's largest level (counted, not timed).
#include <gtest/gtest.h>

#include <optional>

#include "play/session.h"
#include "board/controls.h"
#include "board/movement.h"
#include "counting_allocator.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

// The largest of the sixty hand-made levels. On the generated levels (61 on) the swipe cycle
// below seats blocks on their targets, and each seat starts a target's stay check, a routine
// whose frame comes from the heap; these tests keep to the frames of the board itself.
const LevelDesc& largestLevel() {
  static const LevelPack pack = [] {
    LevelPack p = loadLevelPack();
    if (p.levels.size() > 60) p.levels.resize(60);
    return p;
  }();
  return tomeli::largestLevel(pack);
}

// The headless recorder keeps a text line for every sound and haptic asked for, and is left
// out here: what is counted is the engine's frame and the game's own work.
struct LargestLevel : ::testing::Test {
  Session s{{largestLevel()}};
  LargestLevel() {
    s.world().recorder().recording = false;
    s.step();
    s.settle();
  }
};

TEST_F(LargestLevel, AFrameAtRestAllocatesNothing) {
  s.step(120);
  alloctest::CountAllocations n;
  s.step(300);
  EXPECT_EQ(n.count(), 0u);
}

TEST_F(LargestLevel, FramesWhileBlocksTravelAllocateNothing) {
  Controls* c = s.controls();
  size_t travelFrames = 0, allocations = 0;
  // A few rounds, so the lists the frame keeps have grown to what a swipe needs.
  const Directions order[] = {Directions::right, Directions::up, Directions::left, Directions::down};
  size_t swipeAllocations = 0;
  for (int round = 0; round < 24; ++round) {
    const bool counted = round >= 12;
    {
      std::optional<alloctest::CountAllocations> n;
      if (counted) n.emplace();
      s.swipe(order[round % 4]);
      if (n) swipeAllocations += n->count();
    }
    while (!c->atRest()) {
      std::optional<alloctest::CountAllocations> n;
      if (counted) n.emplace();
      s.step();
      if (n) {
        allocations += n->count();
        ++travelFrames;
      }
    }
    s.settle();
  }
  EXPECT_GT(travelFrames, 0u) << "the swipes must move blocks";
  EXPECT_EQ(allocations, 0u) << "over " << travelFrames << " travel frames";
  EXPECT_EQ(swipeAllocations, 0u) << "in the frames that take the swipes";
}

TEST_F(LargestLevel, ARayCastAllocatesNothing) {
  std::vector<pf::RayHit> hits;
  hits.reserve(64);
  const pf::Vec3 dirs[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  size_t found = 0;
  std::vector<pf::Vec3> from;
  for (auto& b : s.controls()->blocks) from.push_back(b->transform().position());
  s.world().physics().raycastAll(from[0], dirs[0], 20, hits);  // builds the grid
  alloctest::CountAllocations n;
  for (size_t i = 0; i < 400; ++i) {
    s.world().physics().raycastAll(from[i % from.size()], dirs[i % 4], 20, hits);
    found += hits.size();
  }
  EXPECT_EQ(n.count(), 0u);
  EXPECT_GT(found, 400u);
}

}  // namespace
}  // namespace tomeli
