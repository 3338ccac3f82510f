// Rotators: the turn's timeline, blocks carried on other arms, arming on every swipe, one
// turn at a time, and the turning direction the builder gives a hub.
#include <gtest/gtest.h>

#include <cmath>

#include "device_fixture.h"
#include "devices/rotator.h"
#include "platform/physics.h"

namespace tomeli {
namespace {

using namespace device_test;

// Hub in the middle, an arm either side. The red block slides onto the left arm; the blue
// one rests on the right arm, boxed in so that no swipe moves it. The target is out of reach.
const char* kLegend =
    "  1 = rotator cw\n"
    "  2 = arm 1\n"
    "  3 = arm 1 b\n";
const char* kTwoArms =
    "#######\n"
    "#R##.##\n"
    "#r.213#\n"
    "####.##\n"
    "#######\n";
constexpr int kRows = 5;

struct Board {
  std::unique_ptr<Session> s;
  Rotator* hub;
  RotatorArm *left, *right;
  Movement *red, *blue;
};

Board twoArms(const char* legend = kLegend) {
  Board b;
  b.s = play(legend, kTwoArms);
  b.hub = all<Rotator>(*b.s).at(0);
  auto arms = all<RotatorArm>(*b.s);
  EXPECT_EQ(arms.size(), 2u);
  b.left = arms.at(0);
  b.right = arms.at(1);
  b.red = all<Movement>(*b.s).at(0);
  b.blue = all<Movement>(*b.s).at(1);
  return b;
}

TEST(Rotator, TurnKeepsItsTimelineAndCarriesTheOtherArm) {
  Board b = twoArms();
  Session& s = *b.s;
  Controls& c = *s.controls();
  const pf::Quat start = b.hub->transform().rotation();
  const size_t eventsBefore = s.world().recorder().events().size();
  auto recorded = [&](const std::string& kind, const std::string& prefix) {
    auto& ev = s.world().recorder().events();
    for (size_t i = eventsBefore; i < ev.size(); ++i)
      if (ev[i].kind == kind && ev[i].detail.rfind(prefix, 0) == 0) return true;
    return false;
  };

  Watch w(s);
  w.on("catch", [&] { return b.left->currentBlock.get() == &b.red->transform(); });
  w.after("catch", "flag and charge", [&] { return c.rotating && b.hub->charge->activeSelf(); });
  w.after("catch", "volumes off", [&] { return !b.left->_myCollider->enabled() && !b.right->_myCollider->enabled(); });
  w.after("volumes off", "right arm on", [&] { return b.right->_myCollider->enabled(); });
  w.on("blue caught", [&] { return b.right->currentBlock.get() == &b.blue->transform(); });
  w.on("rotate sound", [&] { return recorded("sound", "rotate"); });
  w.on("rotator haptic", [&] { return recorded("haptic", "light"); });
  w.on("turning", [&] { return !pf::sameRotation(b.hub->transform().rotation(), start); });
  w.after("catch", "released", [&] { return !c.rotating; });
  bool staysOnBoardPlane = true;
  w.on("probe", [&] {
    staysOnBoardPlane = staysOnBoardPlane && std::abs(b.red->transform().position().y) < 1e-4f;
    return false;
  });

  s.swipe(Directions::right);
  w.run(2.0);

  ASSERT_TRUE(w.seen("catch"));
  EXPECT_NEAR(w.since("catch", "flag and charge"), 0, 1e-6);
  EXPECT_NEAR(w.since("catch", "volumes off"), 0, 1e-6);
  EXPECT_NEAR(w.since("catch", "right arm on"), 0.1, 1e-4);
  EXPECT_NEAR(w.since("catch", "blue caught"), 0.1 + kFrame, 1e-4) << "the block resting on the other arm turns along";
  EXPECT_NEAR(w.since("catch", "rotate sound"), 0.25, 1e-4);
  EXPECT_NEAR(w.since("catch", "rotator haptic"), 0.25, 1e-4);
  EXPECT_NEAR(w.since("catch", "turning"), 0.25, 1e-4);
  EXPECT_NEAR(w.since("catch", "released"), 1.0, 0.05);
  EXPECT_TRUE(staysOnBoardPlane);

  // Released: upright, back under the level's root, arms disarmed and empty, charge hidden.
  EXPECT_FALSE(b.hub->charge->activeSelf());
  EXPECT_FALSE(b.hub->turning());
  for (RotatorArm* a : {b.left, b.right}) {
    EXPECT_FALSE(a->currentBlock);
    EXPECT_FALSE(a->armed());
    EXPECT_TRUE(a->_myCollider->enabled());
  }
  struct End {
    Movement* block;
    pf::Vec3 grid;
  };
  // Clockwise seen from above: left goes up, right goes down.
  for (End e : {End{b.red, cell(4, 1, kRows)}, End{b.blue, cell(4, 3, kRows)}}) {
    pf::Transform& t = e.block->transform();
    EXPECT_TRUE(pf::sameRotation(t.rotation(), pf::Quat::identity()));
    EXPECT_EQ(t.parent(), &t.root()) << "a child of the level's root again";
    // Put down exactly on the cell, not the hair off it where the turn's easing stops.
    EXPECT_EQ(t.position(), e.grid);
  }
  EXPECT_TRUE(pf::sameRotation(b.hub->target(), start * pf::Quat::angleAxis(90, {0, 0, 1})));
  EXPECT_EQ(eventTimes(s, "sound", "rotate").size(), 1u);
}

TEST(Rotator, BlockedSwipeStillArmsTheArms) {
  Board b = twoArms();
  Session& s = *b.s;
  int blocked = 0;
  s.controls()->blocked.subscribe(&blocked, "t", [&] { ++blocked; });
  ASSERT_FALSE(b.left->armed());
  s.swipe(Directions::left);  // red against the wall, blue against the hub
  EXPECT_EQ(blocked, 1);
  EXPECT_TRUE(b.left->armed());
  EXPECT_TRUE(b.right->armed());
  // Arming reports no touch: the blue block lying on the armed right arm is not caught.
  s.step(30);
  EXPECT_FALSE(s.controls()->rotating);
  EXPECT_FALSE(b.right->currentBlock);
  EXPECT_TRUE(b.right->armed());
}

TEST(Rotator, SecondSwipeDuringATurnStartsNoSecondTurn) {
  Board b = twoArms();
  Session& s = *b.s;
  const pf::Quat start = b.hub->transform().rotation();
  s.swipe(Directions::right);
  s.step(20);
  ASSERT_TRUE(s.controls()->rotating);
  int directions = 0;
  s.controls()->leftSwipe.subscribe(&directions, "t", [&] { ++directions; });
  s.swipe(Directions::left);
  s.step(10);
  s.swipe(Directions::left);
  ASSERT_TRUE(s.settle(5));
  EXPECT_EQ(directions, 0) << "no swipe is read while the rotator turns";
  EXPECT_TRUE(pf::sameRotation(b.hub->transform().rotation(), start * pf::Quat::angleAxis(90, {0, 0, 1})));
  EXPECT_EQ(eventTimes(s, "sound", "rotate").size(), 1u);
}

TEST(Rotator, EveryTurnEndsAndFourComeFullCircle) {
  // Each turn aims at the stored target; four quarter turns give the start's quaternion
  // negated, which the same-rotation test does not call equal, so every turn must still end.
  Board b = twoArms();
  Session& s = *b.s;
  pf::Transform& hub = b.hub->transform();
  const pf::Vec3 right0 = hub.right(), up0 = hub.up();
  for (int turn = 1; turn <= 4; ++turn) {
    SCOPED_TRACE(turn);
    b.hub->CallRotation();
    ASSERT_TRUE(s.controls()->rotating);
    ASSERT_TRUE(s.settle(3)) << "the turn never ended";
    EXPECT_FALSE(b.hub->turning());
    EXPECT_FALSE(s.controls()->rotating);
  }
  EXPECT_TRUE(near(hub.right(), right0, 0.01f));
  EXPECT_TRUE(near(hub.up(), up0, 0.01f));
}

// The builder's hub turns clockwise or counter-clockwise as the grid is drawn.
TEST(Rotator, BuilderTurnsTheWayTheLevelSays) {
  struct Case {
    const char* legend;
    pf::Vec3 redEnd, blueEnd;
  };
  const Case cases[] = {
      {"  1 = rotator cw\n  2 = arm 1\n  3 = arm 1 b\n", cell(4, 1, kRows), cell(4, 3, kRows)},
      {"  1 = rotator ccw\n  2 = arm 1\n  3 = arm 1 b\n", cell(4, 3, kRows), cell(4, 1, kRows)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.legend);
    Board b = twoArms(k.legend);
    swipeAndSettle(*b.s, Directions::right);
    // The hub blocks slides like an obstacle: the red slide ended on the arm in front of it.
    EXPECT_TRUE(near(b.red->position, cell(3, 2, kRows)));
    EXPECT_TRUE(near(b.red->transform().position(), k.redEnd, 0.01f));
    EXPECT_TRUE(near(b.blue->transform().position(), k.blueEnd, 0.01f));
  }
}

// A block that slides across an armed arm is caught there: its slide ends on the arm, so the
// turn carries it from a cell to a cell and it never leaves the board.
TEST(RotatorCatch, ABlockCaughtMidSlideEndsItsSlideOnTheArm) {
  auto s = play("  1 = rotator cw\n  2 = arm 1\n",
                "#######\n"
                "#r.2..#\n"
                "#..1..#\n"
                "#.....#\n"
                "#....R#\n"
                "#######\n");
  swipeAndSettle(*s, Directions::right);
  Movement* m = s->world().findOne<Movement>();
  EXPECT_TRUE(near(m->transform().position(), cell(4, 2, 6), 0.01f)) << "right of the hub after the turn";
  for (Directions d : {Directions::up, Directions::left}) swipeAndSettle(*s, d);
  EXPECT_TRUE(near(m->transform().position(), cell(1, 1, 6), 0.01f)) << "top left corner, on the board";
}

}  // namespace
}  // namespace tomeli
