// The touch recogniser, the input guard and the move cycle's decision.
#include <gtest/gtest.h>

#include <optional>

#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board_text_fixture.h"
#include "feedback/design_effects.h"
#include "platform/ui.h"
#include "progress/data_holder.h"

namespace tomeli {
namespace {

using testing_boards::play;

// An open board: the block can move every way (its target sits in a closed pocket).
const char* kOpen =
    "#######\n"
    "#...#R#\n"
    "#.r.###\n"
    "#...###\n"
    "#######\n";

// Counts which direction events a coordinator raises.
struct Listener {
  int right = 0, left = 0, up = 0, down = 0, move = 0, blocked = 0, swiped = 0;
  // Each lambda holds this, so the Listener must stay where it was built and no event may be
  // raised once it is gone. The tests declare it after the session and use it within the same
  // scope.
  explicit Listener(Controls& c) {
    c.rightSwipe.subscribe(this, "t", [this] { ++right; });
    c.leftSwipe.subscribe(this, "t", [this] { ++left; });
    c.upSwipe.subscribe(this, "t", [this] { ++up; });
    c.downSwipe.subscribe(this, "t", [this] { ++down; });
    c.move.subscribe(this, "t", [this] { ++move; });
    c.blocked.subscribe(this, "t", [this] { ++blocked; });
    c.swiped.subscribe(this, "t", [this] { ++swiped; });
  }
  // Gives the letter only when the four direction counts add up to exactly one. No swipe, the same
  // swipe raised twice, or right and up together (a sum of 2) all give nullopt, so a doubled event
  // fails the comparison too.
  std::optional<char> only() const {
    if (right + left + up + down != 1) return std::nullopt;
    if (right) return 'R';
    if (left) return 'L';
    return up ? 'U' : 'D';
  }
};

// Plays one frame that holds a single touch with id 0. A drag needs a call for each phase, so that
// the beginning and the end are read in different frames.
void touch(Session& s, pf::TouchPhase phase, pf::Vec2 at) {
  s.world().input().setTouches({{0, phase, at}});
  s.step();
}

// A null log means that the text is not compared; the test still expects exactly one log line for
// that drag.
struct Drag {
  pf::Vec2 delta;
  std::optional<char> expected;
  const char* log;
};

// The log holds the absolute parts of the drag scaled to length 1: (3, -4) has length 5, which
// gives 0.6 and 0.8. Equal parts such as (10, 10) choose no direction, a zero drag logs zeros, and
// one unit is already enough for a swipe.
TEST(TouchSwipe, DirectionOfTheLargerComponent) {
  const Drag drags[] = {
      {{0, 0}, std::nullopt, "X: 0   Y: 0"},      {{1, 0}, 'R', "X: 1   Y: 0"},
      {{-200, 0}, 'L', "X: 1   Y: 0"},          {{0, 5}, 'U', "X: 0   Y: 1"},
      {{3, -4}, 'D', "X: 0.6   Y: 0.8"},        {{10, 10}, std::nullopt, "X: 0.7071068   Y: 0.7071068"},
      {{-10, 10}, std::nullopt, nullptr},       {{10, 9}, 'R', nullptr},
      {{9, 10}, 'U', nullptr},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(testing::Message() << d.delta.x << "," << d.delta.y);
    // A new session for each drag keeps a block still travelling from the last one from holding
    // the guard, and starts the log empty.
    auto s = play(kOpen);
    Listener l(*s->controls());
    touch(*s, pf::TouchPhase::began, {100, 100});
    touch(*s, pf::TouchPhase::ended, pf::Vec2{100, 100} + d.delta);
    EXPECT_EQ(l.only(), d.expected);
    auto logs = s->world().recorder().ofKind("log");
    ASSERT_EQ(logs.size(), 1u);
    if (d.log) {
      EXPECT_EQ(logs[0].detail, d.log);
    }
  }
}

TEST(TouchSwipe, CancelledOrMovedTouchesMakeNoSwipe) {
  auto s = play(kOpen);
  Listener l(*s->controls());
  touch(*s, pf::TouchPhase::began, {0, 0});
  touch(*s, pf::TouchPhase::moved, {200, 0});
  touch(*s, pf::TouchPhase::canceled, {200, 0});
  EXPECT_EQ(l.right + l.left + l.up + l.down, 0);
}

// The second finger travels from (50, 50) to (50, 400), which alone would be an up swipe. If it
// counted, only() would give U, or nullopt with both.
TEST(TouchSwipe, OnlyTheFirstTouchCounts) {
  auto s = play(kOpen);
  Listener l(*s->controls());
  s->world().input().setTouches({{0, pf::TouchPhase::began, {0, 0}}, {1, pf::TouchPhase::began, {50, 50}}});
  s->step();
  s->world().input().setTouches({{0, pf::TouchPhase::ended, {200, 0}}, {1, pf::TouchPhase::ended, {50, 400}}});
  s->step();
  EXPECT_EQ(l.only(), 'R');
}

TEST(TouchSwipe, StartOfTheLastBeginningSeenWhileTheGuardHeld) {
  auto s = play(kOpen);
  Listener l(*s->controls());
  touch(*s, pf::TouchPhase::began, {0, 0});
  touch(*s, pf::TouchPhase::ended, {0, -200});  // down: the block travels one cell
  ASSERT_EQ(l.down, 1);
  touch(*s, pf::TouchPhase::began, {1000, 1000});  // not seen: blocks still travelling
  // The board must come to rest before the touch ends, or the guard would drop the end as it did
  // the beginning.
  s->settle();
  // Measured from (0, 0): up. From (1000, 1000) it would have been left.
  touch(*s, pf::TouchPhase::ended, {300, 1000});
  EXPECT_EQ(l.up, 1);
  EXPECT_EQ(l.left, 0);
}

// Between the two 30 degree ranges lies a band that gives no swipe: a drag at 40 degrees to the
// horizontal is 50 from the vertical, so neither axis takes it.
TEST(SwipePC, WithinThirtyDegreesOfAnAxis) {
  struct Case {
    pf::Vec2 delta;
    std::optional<char> expected;
  } cases[] = {
      {{100, 84}, std::nullopt},  // 40 degrees
      {{100, 36}, 'R'},           // 20 degrees
      {{-100, -36}, 'L'},
      {{36, 100}, 'U'},
      {{0, -1}, 'D'},
      {{0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delta.x << "," << c.delta.y);
    auto s = play(kOpen);
    Controls& k = *s->controls();
    Listener l(k);
    s->world().input().pressMouse(0, {500, 500});
    k.SwipePC();
    // Ends the frame of the press, so that the second SwipePC call meets the release as a later
    // event.
    s->world().input().endFrame();
    s->world().input().releaseMouse(0, pf::Vec2{500, 500} + c.delta);
    k.SwipePC();
    EXPECT_EQ(l.only(), c.expected);
    // Unlike the touch recogniser, the mouse path logs nothing, even for a drag that makes no
    // swipe.
    EXPECT_TRUE(s->world().recorder().ofKind("log").empty());
  }
}

TEST(MoveCycle, AllStuckShakesOnceAndTakesTheNextSwipeAtOnce) {
  auto s = play(
      "#####\n"
      "#r#R#\n"
      "#####\n");
  Controls& c = *s->controls();
  Listener l(c);
  DesignEffects& design = *s->world().findOne<DesignEffects>();
  s->swipe(Directions::right);
  EXPECT_EQ(l.blocked, 1);
  EXPECT_EQ(l.move, 0);
  EXPECT_FALSE(design.isReady());  // the board effect played
  EXPECT_EQ(s->world().recorder().ofKind("sound").size(), 1u);
  EXPECT_EQ(s->world().recorder().ofKind("haptic").size(), 1u);
  // A shake does not count as movement: the board is at rest while the block is still shaking,
  // which is why the next swipe gets through.
  EXPECT_TRUE(c.atRest());
  EXPECT_TRUE(s->world().findOne<Movement>()->shaking());
  s->swipe(Directions::up);  // accepted right away, while the block still shakes
  EXPECT_EQ(l.up, 1);
  EXPECT_EQ(l.blocked, 2);
}

TEST(MoveCycle, OneMovableBlockMakesAMoveCycle) {
  auto s = play(
      "######\n"
      "#r...#\n"
      "####b#\n"
      "#R####\n"
      "######\n");
  Controls& c = *s->controls();
  Listener l(c);
  s->swipe(Directions::right);  // r moves, b is boxed in
  EXPECT_EQ(l.move, 1);
  EXPECT_EQ(l.blocked, 0);
  // One of the two blocks is stuck. The cycle is blocked only when no block can move, so a single
  // free one is enough to raise move.
  EXPECT_EQ(c.cantMove, 1);
  auto sounds = s->world().recorder().ofKind("sound");
  // Exactly one sound: the stuck block adds none of its own to the move sound.
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].detail.rfind("move ", 0), 0u);
  ASSERT_EQ(s->world().recorder().ofKind("haptic").size(), 1u);
  EXPECT_EQ(s->world().recorder().ofKind("haptic")[0].detail, "medium");
  EXPECT_FALSE(c.atRest());
  s->swipe(Directions::left);  // ignored while r travels
  EXPECT_EQ(l.left, 0);
  s->settle();
  s->swipe(Directions::left);
  // A count of 1, not 2, also shows that the left swipe ignored during the travel was dropped and
  // not kept for later.
  EXPECT_EQ(l.left, 1);
}

// The right count proves that the swipe was accepted, so the zero for swiped comes from the board
// having no rotator and not from a held guard.
TEST(MoveCycle, NoRotatorNoSwipedEvent) {
  auto s = play(kOpen);
  Listener l(*s->controls());
  s->swipe(Directions::right);
  EXPECT_EQ(l.right, 1);
  EXPECT_EQ(l.swiped, 0);
}

TEST(MoveCycle, TutorialHandsHideOnTheirSwipeOnly) {
  auto s = play(kOpen, "hands: right up\n");
  Controls& c = *s->controls();
  ASSERT_TRUE(c.rightSwipeHandTut && c.upSwipeHandTut);
  for (Directions d : {Directions::left, Directions::down}) {
    s->swipe(d);
    // Without this wait the guard could ignore the next swipe while the block travels, and the
    // hands would stay up for the wrong reason.
    s->settle();
  }
  EXPECT_TRUE(c.rightSwipeHandTut->activeSelf());
  EXPECT_TRUE(c.upSwipeHandTut->activeSelf());
  s->swipe(Directions::right);
  s->settle();
  EXPECT_FALSE(c.rightSwipeHandTut->activeSelf());
  EXPECT_TRUE(c.upSwipeHandTut->activeSelf());
  s->swipe(Directions::up);
  EXPECT_FALSE(c.upSwipeHandTut->activeSelf());
}

// Each guard is set alone, and the same swipe is tried with it on and then off. The second try
// shows that nothing else was holding the input.
TEST(InputGuard, EachFlagHoldsTheSwipe) {
  struct Guard {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must reach
    // their flag through the session or a global.
    void (*set)(Session&, bool);
  } guards[] = {
      {"won", [](Session& s, bool on) { s.game()->win = on; }},
      {"rating prompt", [](Session&, bool on) { DataHolder::instance->ratingBrake = on; }},
      {"rotating", [](Session& s, bool on) { s.controls()->rotating = on; }},
      {"teleporting", [](Session& s, bool on) { s.controls()->teleporting = on; }},
      {"credits", [](Session& s, bool on) { s.controls()->creditScreen = on; }},
      {"pointer over a control",
       [](Session& s, bool on) {
         // Static because the button made by the on call must still be known to the off call. The
         // off call is valid only after an on call in the same session, since it dereferences this
         // pointer.
         static pf::Button* button = nullptr;
         if (on) {
           button = &s.world().create("Button").addComponent<pf::Button>();
           button->rect = {0, 0, 2000, 2000};
         } else {
           s.world().destroy(button->gameObject());
         }
       }},
  };
  for (const Guard& g : guards) {
    SCOPED_TRACE(g.name);
    auto s = play(kOpen);
    Listener l(*s->controls());
    g.set(*s, true);
    s->swipe(Directions::right);
    EXPECT_EQ(l.right, 0);
    g.set(*s, false);
    s->swipe(Directions::right);
    EXPECT_EQ(l.right, 1);
  }
}

}  // namespace
}  // namespace tomeli
