// Fingers into the engine's per-frame touches: every press begins in one frame and ends in a
// later one, where the finger went down and where it came up, however fast the events came.
#include <gtest/gtest.h>

#include "app/window/pointer_feed.h"

namespace tomeli::window {
namespace {

using Kind = FingerEvent::Kind;
using pf::TouchPhase;

struct Frame {
  std::vector<pf::Touch> touches;
};

// Calls next() once per frame, in order, and keeps the empty frames too, so index i of the result
// is frame i. Each call uses up queued events, so frames can't be read a second time.
std::vector<Frame> frames(PointerFeed& feed, int n) {
  std::vector<Frame> out;
  for (int i = 0; i < n; ++i) out.push_back({feed.next()});
  return out;
}

TEST(PointerFeed, ATapBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
  PointerFeed feed;
  feed.push({7, Kind::down, {100, 100}});
  feed.push({7, Kind::move, {150, 102}});
  feed.push({7, Kind::move, {300, 104}});
  feed.push({7, Kind::up, {310, 105}});
  // All four events are still queued here, as next() has not been called yet.
  EXPECT_TRUE(feed.pending());
  auto f = frames(feed, 3);
  ASSERT_EQ(f[0].touches.size(), 1u);
  EXPECT_EQ(f[0].touches[0].phase, TouchPhase::began);
  EXPECT_EQ(f[0].touches[0].position, (pf::Vec2{100, 100})) << "the swipe starts where the finger went down";
  ASSERT_EQ(f[1].touches.size(), 1u);
  EXPECT_EQ(f[1].touches[0].phase, TouchPhase::ended);
  // The moves to 150 and 300 get no frame of their own. The release carries the finger straight
  // from (100, 100) to (310, 105).
  EXPECT_EQ(f[1].touches[0].position, (pf::Vec2{310, 105}));
  EXPECT_TRUE(f[2].touches.empty());
  EXPECT_FALSE(feed.pending());
  EXPECT_FALSE(feed.anyDown());
}

TEST(PointerFeed, AHeldFingerMovesThenStandsStill) {
  PointerFeed feed;
  feed.push({1, Kind::down, {10, 10}});
  auto a = feed.next();
  feed.push({1, Kind::move, {20, 10}});
  auto b = feed.next();
  // No event came in since b was taken, yet the held finger is still reported, now as stationary.
  auto c = feed.next();
  feed.push({1, Kind::cancel, {}});
  auto d = feed.next();
  EXPECT_EQ(a[0].phase, TouchPhase::began);
  EXPECT_EQ(b[0].phase, TouchPhase::moved);
  EXPECT_EQ(b[0].position.x, 20);
  EXPECT_EQ(c[0].phase, TouchPhase::stationary);
  EXPECT_EQ(d[0].phase, TouchPhase::canceled);
  // The cancel was pushed with an empty position. The touch ends at 20, where the last move left
  // it.
  EXPECT_EQ(d[0].position.x, 20);
  EXPECT_FALSE(feed.anyDown());
}

TEST(PointerFeed, TwoClicksOfOneButtonBeforeAFrameArePlayedOneAfterTheOther) {
  PointerFeed feed;
  for (float x : {50.0f, 60.0f}) {
    feed.push({0, Kind::down, {x, 5}});
    feed.push({0, Kind::up, {x, 5}});
  }
  // Five frames for four phases. The loop below skips empty frames, so the order is fixed but not
  // the frame each phase falls in.
  auto f = frames(feed, 5);
  std::vector<std::pair<TouchPhase, float>> seen;
  for (const Frame& fr : f) {
    ASSERT_LE(fr.touches.size(), 1u) << "one press at a time";
    if (!fr.touches.empty()) seen.push_back({fr.touches[0].phase, fr.touches[0].position.x});
  }
  const std::vector<std::pair<TouchPhase, float>> want = {
      {TouchPhase::began, 50}, {TouchPhase::ended, 50}, {TouchPhase::began, 60}, {TouchPhase::ended, 60}};
  EXPECT_EQ(seen, want);
}

TEST(PointerFeed, FingersKeepTheirOrderAndStrayEventsAreDropped) {
  PointerFeed feed;
  feed.push({5, Kind::move, {1, 1}});  // never pressed
  feed.push({5, Kind::up, {1, 1}});
  EXPECT_FALSE(feed.pending());
  feed.push({2, Kind::down, {1, 1}});
  feed.push({9, Kind::down, {2, 2}});
  auto a = feed.next();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].position.x, 1) << "the first finger down is touch 0";
  EXPECT_NE(a[0].fingerId, a[1].fingerId);
  feed.push({2, Kind::up, {1, 1}});
  // Plays out finger 2's ended touch, so that its id is free before finger 4 goes down.
  feed.next();
  feed.push({4, Kind::down, {3, 3}});
  auto b = feed.next();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].position.x, 2) << "the finger still down is now touch 0";
  // Finger 4 gets the id finger 2 had, so the ids in touches are the feed's own and not those of
  // the events.
  EXPECT_EQ(b[1].fingerId, a[0].fingerId) << "a freed finger id is used again";
}

TEST(PointerFeed, AKeySwipeIsAPressAndAReleaseOfItsOwn) {
  PointerFeed feed;
  // One call queues both halves: the press at 270 comes out of the first next(), the release at
  // 470 out of the second.
  feed.swipe({270, 480}, {470, 480});
  auto f = frames(feed, 2);
  ASSERT_EQ(f[0].touches.size(), 1u);
  ASSERT_EQ(f[1].touches.size(), 1u);
  EXPECT_EQ(f[0].touches[0].phase, TouchPhase::began);
  EXPECT_EQ(f[1].touches[0].phase, TouchPhase::ended);
  EXPECT_EQ(f[1].touches[0].position.x, 470);
}

}  // namespace
}  // namespace tomeli::window
