/*
 * Steps a pf::World frame by frame and checks where its tweens have put a transform, on which
 * frame they finish and how often they call back. The fixture holds one world with one object, and
 * the tests start tweens on its transform or on ones they create. Callbacks set flags and counters
 * captured by reference, which the tests read after a step. Frame counts follow from kDt: 0.5 s is
 * 30 frames, 0.1 s is 6.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.h"
#include "platform/world.h"

using pf::GameObject;
using pf::Quat;
using pf::Transform;
using pf::Vec3;
using pftest::kDt;

namespace {

struct Tweening : ::testing::Test {
  pf::World world;
  // Members initialise in the order they are declared, and these references come out of world, so
  // world has to stay above them.
  GameObject& object = world.create("object");
  Transform& t = object.transform();
  pf::Tweens& tweens = world.tweens();
  Tweening() {
    // The axes differ and the rotation is not identity, so a tween that ended on defaults or mixed
    // up two axes would show.
    t.localPosition = {1, 2, 3};
    t.localScale = {1, 1.5f, 2};
    t.localRotation = Quat::angleAxis(30, {0, 1, 0});
  }
  // Steps until `done` is set; returns the frames it took, or -1.
  int framesUntil(const bool& done, int limit = 200) {
    // The flag is read after the step, so a callback run in the first step gives 1, not 0.
    for (int n = 1; n <= limit; ++n) {
      world.step(kDt);
      if (done) return n;
    }
    return -1;
  }
};

// Every punch swings away and lands exactly where it started, then calls back once.
TEST_F(Tweening, PunchesEndExactlyWhereTheyStarted) {
  struct Case {
    const char* name;
    std::function<void(pf::Tweens::Done)> start;
    bool snaps = false;
  } cases[] = {
      {"position", [&](auto done) { tweens.punchPosition(t, {0, 0.5f, 0}, 0.5f, 10, 1, false, done); }},
      {"scale", [&](auto done) { tweens.punchScale(t, {0.3f, 0.3f, 0.3f}, 0.5f, 10, 1, done); }},
      {"rotation", [&](auto done) { tweens.punchRotation(t, {0, 0, 20}, 0.5f, 10, 1, done); }},
      {"position, snapping", [&](auto done) { tweens.punchPosition(t, {0, 3, 0}, 0.5f, 4, 0.5f, true, done); }, true},
      {"a long one", [&](auto done) { tweens.punchScale(t, {1, 1, 1}, 2.0f, 3, 0.2f, done); }},
      {"a short one", [&](auto done) { tweens.punchPosition(t, {0, 1, 0}, kDt * 2, 10, 1, false, done); }},
  };
  for (const auto& c : cases) {
    // The cases run in turn on one object, so the start is read afresh; exact equality below keeps
    // a case from passing a small error on to the next.
    const Vec3 pos = t.localPosition, scale = t.localScale;
    const Quat rot = t.localRotation;
    int calls = 0;
    bool done = false, moved = false, snapped = true;
    c.start([&] {
      ++calls;
      done = true;
    });
    EXPECT_EQ(tweens.runningOn(t), 1u);
    for (int n = 0; n < 400 && !done; ++n) {
      world.step(kDt);
      // The landing frame stays out of both flags, as it is compared exactly below. The two-frame
      // case thus has one frame in which to show that it moved.
      if (done) break;
      moved |= !(t.localPosition == pos) || !(t.localScale == scale) || !(t.localRotation == rot);
      snapped &= t.localPosition.y == std::round(t.localPosition.y);
    }
    EXPECT_TRUE(done) << c.name;
    EXPECT_TRUE(moved) << c.name;
    EXPECT_EQ(t.localPosition, pos) << c.name;
    EXPECT_EQ(t.localScale, scale) << c.name;
    EXPECT_EQ(t.localRotation, rot) << c.name;
    if (c.snaps) {
      EXPECT_TRUE(snapped) << "a snapping punch moves by whole units";
    }
    pftest::stepFrames(world, 2);
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_EQ(tweens.running(), 0u);
  }
}

TEST_F(Tweening, PunchesTakeTheirDurationAndStartTowardsThePunch) {
  bool done = false;
  tweens.punchPosition(t, {0, 1, 0}, 0.5f, 10, 1, false, [&] { done = true; });
  world.step(kDt);
  EXPECT_GT(t.localPosition.y, 2.0f);
  // 0.5 s is 30 frames and one has been spent above, which leaves 29.
  EXPECT_EQ(framesUntil(done), 29);
}

TEST_F(Tweening, ALocalJumpHopsAndLandsOnItsEnd) {
  bool done = false;
  float highest = 0;
  const Vec3 end{5, 2, 3};
  tweens.localJump(t, end, 1.0f, 2, 0.5f, false, [&] { done = true; });
  for (int n = 1; n <= 30; ++n) {
    world.step(kDt);
    float line = 2.0f;  // start and end heights are both 2
    highest = std::max(highest, t.localPosition.y - line);
    if (n == 15) {  // between the two hops, half way along
      EXPECT_NEAR(t.localPosition.y, line, 1e-4f);
      EXPECT_NEAR(t.localPosition.x, 3.0f, 1e-4f);
    }
    if (n < 30) {
      EXPECT_FALSE(done);
    }
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(t.localPosition, end);
  // A hop lasts 15 frames, so its top falls between two frames and the highest sample may be a
  // little under 1.
  EXPECT_NEAR(highest, 1.0f, 0.02f);
}

// "To" tweens ease out (quadratic): three quarters of the way at half time.
TEST_F(Tweening, ScaleToAndXScaleToEaseOutAndLandOnTheirEnd) {
  bool scaleDone = false, xDone = false;
  tweens.scaleTo(t, {3, 3, 3}, 0.5f, [&] { scaleDone = true; });
  pftest::stepFrames(world, 15);
  // At half time the eased share is 1 - 0.5 * 0.5 = 0.75, so x is 2.5 and y is 2.625.
  EXPECT_NEAR(t.localScale.x, 1 + 2 * 0.75f, 1e-4f);
  EXPECT_NEAR(t.localScale.y, 1.5f + 1.5f * 0.75f, 1e-4f);
  EXPECT_EQ(framesUntil(scaleDone), 15);
  EXPECT_EQ(t.localScale, (Vec3{3, 3, 3}));

  tweens.scaleXTo(t, 0, 1.0f, [&] { xDone = true; });
  pftest::stepFrames(world, 30);
  EXPECT_NEAR(t.localScale.x, 3 * 0.25f, 1e-4f);
  t.localScale.y = 7;  // the other axes are left to whoever sets them
  EXPECT_EQ(framesUntil(xDone), 30);
  EXPECT_EQ(t.localScale, (Vec3{0, 7, 3}));
}

TEST_F(Tweening, CallbacksRunInOrderAndATweenMadeByOneStartsNextFrame) {
  std::vector<std::string> order;
  GameObject& other = world.create("other");
  tweens.scaleTo(t, {2, 2, 2}, 0.1f, [&] {
    order.push_back("first");
    // The chained tween has no duration and starts during frame 6, yet it must wait for frame 7;
    // finishing in the same step would put its name in the list too early.
    tweens.scaleTo(other.transform(), {5, 5, 5}, 0, [&] { order.push_back("chained"); });
  });
  tweens.scaleTo(other.transform(), {2, 2, 2}, 0.1f, [&] { order.push_back("second"); });
  pftest::stepFrames(world, 6);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  world.step(kDt);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "chained"}));
  EXPECT_EQ(other.transform().localScale, (Vec3{5, 5, 5}));
}

TEST_F(Tweening, ATweenEndsWithItsObjectWithoutItsCallback) {
  for (bool destroyParent : {false, true}) {
    GameObject& parent = world.create("parent");
    GameObject& o = world.create("o", &parent.transform());
    bool called = false;
    tweens.punchScale(o.transform(), {1, 1, 1}, 0.5f, 10, 1, [&] { called = true; });
    tweens.localJump(o.transform(), {4, 0, 0}, 1, 1, 0.5f, false, [&] { called = true; });
    pftest::stepFrames(world, 5);
    world.destroy(destroyParent ? parent : o);
    EXPECT_EQ(tweens.runningOn(o.transform()), 0u);
    EXPECT_EQ(tweens.running(), 0u);
    // Both tweens would have finished by frame 30, so 60 more frames would show a callback that
    // outlived the object.
    pftest::stepFrames(world, 60);
    EXPECT_FALSE(called);
    EXPECT_TRUE(world.idle());
  }
}

}  // namespace
