// A block's life on a real level, stepped frame by frame at 60 fps: travel and arrival, the
// arrival punch, the shake, the celebration, shrink and expand, and what disabling does.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "play/session.h"
#include "board/controls.h"
#include "board/movement.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "scenes/level_text.h"

namespace pf {
// Readable failures for poses; a hair off shows in the ninth digit.
static void PrintTo(const Vec3& v, std::ostream* os) {
  os->precision(9);
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
static void PrintTo(const Quat& q, std::ostream* os) {
  os->precision(9);
  *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace pf

namespace tomeli {
namespace {

// Runs on each block of the freshly built level, before any of its components is created.
using Edit = std::function<void(Movement& block)>;

// One level from a grid, started: the first frame has run.
std::unique_ptr<Session> play(const std::string& grid, Edit edit = {}) {
  ParseResult r = parseLevel("title: T\npar: 1\nbase: #203040\nconnector: #8090a0\n"
                             "color r: #e63946\ncolor b: #457b9d\ngrid:\n" + grid,
                             "test.lvl");
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front().text());
  if (!r.level) return nullptr;
  auto s = std::make_unique<Session>(std::vector<LevelDesc>{*r.level});
  if (edit) {
    auto* loader = s->world().findOne<LevelLoader>();
    pf::Prefab built = loader->levels[0];
    loader->levels[0] = [built, edit](pf::GameObject& root) {
      built(root);
      for (pf::Transform* child : root.transform().children())
        if (auto* m = child->gameObject().getComponent<Movement>()) edit(*m);
    };
  }
  s->step();
  return s;
}

// Blocks in grid order, top row first.
std::vector<Movement*> blocks(Session& s) { return s.world().findAll<Movement>(); }

size_t soundsStarting(Session& s, const std::string& clip) {
  size_t n = 0;
  for (const pf::Event& e : s.world().recorder().ofKind("sound")) n += e.detail.rfind(clip + " ", 0) == 0;
  return n;
}

const char* const kThreeRight =
    "#######\n"
    "#r...##\n"
    "###b#R#\n"
    "#######\n";
// A single block walled in on every side: every swipe is a blocked cycle.
const char* const kStuck =
    "#####\n"
    "#r#R#\n"
    "#####\n";

// The first block slides `by` (whole cells) in `dir`; the second block cannot move that way,
// so the coordinator already counts it steady when the travel starts.
struct SlideCase {
  const char* name;
  const char* grid;
  Directions dir;
  pf::Vec3 by;
};

class Travel : public testing::TestWithParam<SlideCase> {};

TEST_P(Travel, MovesAtTwentyUnitsASecondAndCountsItselfSteadyOnceTheFrameAfter) {
  const SlideCase& c = GetParam();
  auto s = play(c.grid);
  ASSERT_TRUE(s);
  Movement& m = *blocks(*s)[0];
  Controls& ctl = *s->controls();
  const pf::Vec3 start = m.transform().position();
  const pf::Vec3 end = start + c.by;

  s->swipe(c.dir);
  ASSERT_TRUE(m.travelling());
  EXPECT_EQ(m.transform().position(), start) << "travel starts in the frame after the decision";

  // n cells at 20 units a second are 3n frames; arrival is noticed in the frame after.
  const int travelFrames = 3 * static_cast<int>(std::lround(c.by.length()));
  std::vector<int> moved, steady;
  for (int f = 0; f < travelFrames + 30; ++f) {
    pf::Vec3 before = m.transform().position();
    s->step();
    // The arrival frame may still close a float's noise of a gap; that is not travel.
    moved.push_back(!pf::samePosition(m.transform().position(), before));
    steady.push_back(ctl.steadyBlocks);
    if (f == travelFrames - 1) {
      EXPECT_TRUE(pf::samePosition(m.transform().position(), end));
      EXPECT_TRUE(m.travelling()) << "on its end, not yet found there";
    }
  }
  std::vector<int> wantMoved(static_cast<size_t>(travelFrames), 1), wantSteady(static_cast<size_t>(travelFrames), 1);
  wantMoved.resize(moved.size(), 0);
  wantSteady.resize(steady.size(), 2);
  EXPECT_EQ(moved, wantMoved);
  EXPECT_EQ(steady, wantSteady);
  EXPECT_FALSE(m.travelling());
  // Arrival is noticed "within 1e-5" and then stands the block exactly on its end.
  EXPECT_EQ(m.transform().position(), end);
}

INSTANTIATE_TEST_SUITE_P(Slides, Travel,
                         testing::Values(SlideCase{"ThreeCellsRight", kThreeRight, Directions::right, {3, 0, 0}},
                                         SlideCase{"TwoCellsLeft",
                                                   "######\n"
                                                   "#..r##\n"
                                                   "##b#R#\n"
                                                   "######\n",
                                                   Directions::left, {-2, 0, 0}},
                                         SlideCase{"OneCellUp",
                                                   "#####\n"
                                                   "#.###\n"
                                                   "#r#b#\n"
                                                   "###R#\n"
                                                   "#####\n",
                                                   Directions::up, {0, 0, 1}}),
                         [](const testing::TestParamInfo<SlideCase>& i) { return std::string(i.param.name); });

TEST(ArrivalPunch, SwingsTheVisibleChildAlongTheSlideAndEndsExactlyOnItsStart) {
  const pf::Vec3 rest{0, 0.25f, 0};
  auto s = play(kThreeRight, [&](Movement& m) { m.myBlock->localPosition = rest; });
  ASSERT_TRUE(s);
  Movement& m = *blocks(*s)[0];
  pf::Transform& child = *m.myBlock;
  s->swipe(Directions::right);
  s->step(9);  // three cells
  ASSERT_TRUE(m.travelling());

  s->step();  // arrival: the punch starts and takes its first step
  ASSERT_FALSE(m.travelling());
  const pf::Vec3 end = m.transform().position();
  EXPECT_GT(child.localPosition.x, rest.x) << "punched towards the slide";
  EXPECT_LE(child.localPosition.x - rest.x, 0.05f);
  EXPECT_EQ(child.localPosition.y, rest.y);
  EXPECT_EQ(child.localPosition.z, rest.z);

  // 0.2 s is 12 frames, the arrival frame included.
  s->step(10);
  EXPECT_FALSE(child.localPosition == rest) << "still swinging in its 11th frame";
  s->step();
  EXPECT_EQ(child.localPosition, rest);
  EXPECT_EQ(s->world().tweens().runningOn(child), 0u);
  EXPECT_EQ(m.transform().position(), end) << "effects never move the block itself";
}

// A pose that a reset to identity or to zero would not hit by chance.
const pf::Vec3 kPose{0.1f, 0.2f, -0.1f};
const pf::Quat kTurn = pf::Quat::euler(10, 20, 30);

void posed(Movement& m) {
  m.myBlock->localPosition = kPose;
  m.myBlock->localRotation = kTurn;
}

TEST(Shake, LastsTwentyFramesAndRestoresTheVisibleChildExactly) {
  auto s = play(kStuck, posed);
  ASSERT_TRUE(s);
  Movement& m = *blocks(*s)[0];
  pf::Transform& child = *m.myBlock;
  const pf::Vec3 at = m.transform().position();

  s->swipe(Directions::right);
  ASSERT_EQ(s->controls()->cantMove, 1);
  EXPECT_EQ(soundsStarting(*s, "block"), 1u);
  // The first shaking frame runs inside the blocked cycle; 19 more follow.
  for (int f = 0; f < 20; ++f) {
    SCOPED_TRACE("shaking frame " + std::to_string(f));
    EXPECT_TRUE(m.shaking());
    EXPECT_FALSE(child.localPosition == kPose);
    EXPECT_FALSE(child.localRotation == kTurn);
    EXPECT_EQ(m.transform().position(), at);
    if (f < 19) s->step();
  }
  s->step();
  EXPECT_FALSE(m.shaking());
  EXPECT_EQ(child.localPosition, kPose);
  EXPECT_EQ(child.localRotation, kTurn);
}

TEST(Shake, ASecondBlockedCycleWhileShakingAddsNoShake) {
  auto s = play(kStuck, posed);
  ASSERT_TRUE(s);
  Movement& m = *blocks(*s)[0];
  pf::Transform& child = *m.myBlock;
  const auto first = s->world().clock().frameCount() + 2;  // the frame that decides the first cycle

  s->swipe(Directions::right);
  s->swipe(Directions::up);  // accepted at once after a blocked cycle, while the child shakes
  EXPECT_EQ(soundsStarting(*s, "block"), 2u) << "both cycles were blocked cycles";

  while (s->world().clock().frameCount() < first + 19) s->step();
  EXPECT_TRUE(m.shaking());
  s->step();
  EXPECT_FALSE(m.shaking()) << "the shake ends 20 frames after the first cycle, not the second";
  EXPECT_EQ(child.localPosition, kPose) << "the pose from before the first shake, not a shaken one";
  EXPECT_EQ(child.localRotation, kTurn);

  s->swipe(Directions::left);
  EXPECT_TRUE(m.shaking()) << "once over, the next blocked cycle shakes again";
}

TEST(BlockWithoutVisibleChild, StillTravelsAndReportsSteady) {
  auto s = play(kThreeRight, [](Movement& m) { m.myBlock.reset(); });
  ASSERT_TRUE(s);
  Movement& m = *blocks(*s)[0];
  pf::Transform& visual = *m.transform().children().front();  // there, but unknown to the block
  const pf::Vec3 start = m.transform().position();

  s->swipe(Directions::right);
  s->step(10);
  EXPECT_FALSE(m.travelling());
  EXPECT_EQ(s->controls()->steadyBlocks, 2);
  EXPECT_TRUE(pf::samePosition(m.transform().position(), start + pf::Vec3{3, 0, 0}));
  EXPECT_EQ(visual.localPosition, pf::Vec3()) << "no effect reaches a child the block does not know";

  s->swipe(Directions::right);  // both blocks stuck: a blocked cycle with nothing to shake
  EXPECT_EQ(s->controls()->cantMove, 2);
  s->swipe(Directions::left);  // input reopened: the block travels back
  s->step(10);
  EXPECT_TRUE(pf::samePosition(m.transform().position(), start));
  EXPECT_EQ(s->controls()->steadyBlocks, 2);
}

TEST(DisabledBlock, StopsAnsweringAndEnablingItAgainDoesNotResubscribe) {
  auto s = play("######\n#r...#\n#b..R#\n######\n");
  ASSERT_TRUE(s);
  Controls& ctl = *s->controls();
  Movement& r = *blocks(*s)[0];
  Movement& b = *blocks(*s)[1];
  const pf::Signal* events[] = {&ctl.rightSwipe, &ctl.leftSwipe, &ctl.upSwipe,
                                &ctl.downSwipe, &ctl.move, &ctl.blocked};
  auto subscribers = [&] {
    std::vector<size_t> n;
    for (const pf::Signal* e : events) n.push_back(e->count());
    return n;
  };
  ASSERT_EQ(subscribers(), std::vector<size_t>(6, 2));

  b.setEnabled(false);
  EXPECT_EQ(subscribers(), std::vector<size_t>(6, 1));
  const pf::Vec3 rAt = r.transform().position(), bAt = b.transform().position();
  s->swipe(Directions::right);
  EXPECT_EQ(ctl.readyToMoveBlocks, 1) << "only the enabled block reports";
  EXPECT_TRUE(r.isMovable);
  EXPECT_FALSE(b.isMovable);
  s->step(30);  // the cycle never reaches its decision, so nothing travels
  EXPECT_EQ(r.transform().position(), rAt);
  EXPECT_EQ(b.transform().position(), bAt);
  EXPECT_EQ(soundsStarting(*s, "move"), 0u);

  b.setEnabled(true);
  EXPECT_EQ(subscribers(), std::vector<size_t>(6, 1));
  ctl.MoveLeft();
  EXPECT_EQ(ctl.readyToMoveBlocks, 1);
  EXPECT_EQ(b.direction(), Directions::right) << "the re-enabled block never resolved the left swipe";
}

class Celebration : public testing::TestWithParam<bool> {};

TEST_P(Celebration, StartsSevenTenthsOfASecondAfterWinJumpWithTheWinHapticPattern) {
  const bool hapticOff = GetParam();
  const pf::Vec3 rest{0, 0.25f, 0};
  auto s = play(kStuck, [&](Movement& m) { m.myBlock->localPosition = rest; });
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->settle());
  DataHolder::instance->hapticOff = hapticOff;
  Movement& m = *blocks(*s)[0];
  pf::Transform& child = *m.myBlock;
  pf::World& w = s->world();
  const size_t haptics = w.recorder().ofKind("haptic").size();
  const pf::Vec3 at = m.transform().position();
  ASSERT_EQ(w.runningRoutines(), 0u);

  m.WinJump();
  s->step(41);
  EXPECT_EQ(w.tweens().runningOn(child), 0u);
  EXPECT_EQ(w.runningRoutines(), 0u);
  s->step();  // 0.7 s: jump, scale punch and rotation punch at once, and the win pattern
  EXPECT_EQ(w.tweens().runningOn(child), 3u);
  EXPECT_EQ(w.runningRoutines(), hapticOff ? 0u : 1u);
  // The win pattern holds for half a second and sends no impact of its own.
  s->step(29);
  EXPECT_EQ(w.runningRoutines(), hapticOff ? 0u : 1u);
  s->step();
  EXPECT_EQ(w.runningRoutines(), 0u);
  EXPECT_EQ(w.recorder().ofKind("haptic").size(), haptics);

  s->step(60);
  EXPECT_EQ(child.localPosition, rest * 2.0f) << "the jump lands on twice the start";
  EXPECT_EQ(child.localScale, pf::Vec3::one());
  EXPECT_EQ(child.localRotation, pf::Quat());
  EXPECT_EQ(m.transform().position(), at);
}

INSTANTIATE_TEST_SUITE_P(HapticSetting, Celebration, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "HapticOff" : "HapticOn"; });

TEST(ShrinkAndExpand, ScaleTheVisibleChildToNothingAndBackToItsStartScaleIn0_15s) {
  const pf::Vec3 startScale{0.8f, 0.8f, 0.8f};
  auto s = play(kStuck, [&](Movement& m) { m.myBlock->localScale = startScale; });
  ASSERT_TRUE(s);
  Movement& m = *blocks(*s)[0];
  pf::Transform& child = *m.myBlock;
  child.localScale = {1.3f, 1.3f, 1.3f};  // changed after start: Expand still returns to the start scale

  m.Shrink();
  s->step(8);
  EXPECT_GT(child.localScale.x, 0);
  EXPECT_GT(child.localScale.y, 0);
  EXPECT_GT(child.localScale.z, 0);
  s->step();  // 9 frames are 0.15 s
  EXPECT_EQ(child.localScale, pf::Vec3());

  m.Expand();
  s->step(8);
  EXPECT_FALSE(child.localScale == startScale);
  s->step();
  EXPECT_EQ(child.localScale, startScale);
  EXPECT_EQ(m.transform().localScale, pf::Vec3::one()) << "the block's own transform keeps its scale";
}

}  // namespace
}  // namespace tomeli
