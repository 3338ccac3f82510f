// Colour changers and their drops: the change's timeline, swipes made while drops fly, the
// block's own material, and blocks that give no colour.
#include <gtest/gtest.h>

#include <tuple>

#include "device_fixture.h"
#include "devices/color_grabber.h"
#include "platform/render.h"

namespace tomeli {
namespace {

using namespace device_test;

// Plays small boards to pin down what a block does to a changer and to the path cells linked to
// it. Each test builds a board on this legend, whose digits stand for cells in the grids, gathers
// the changer's parts and a touch log, swipes, and compares materials, positions and recorded
// sounds. A block resting on the changer passes on its material, which the drops carry to the
// path; one that only slides across, or already has the changer's colour, alters nothing. The log
// is attached before the swipe because it notes only later touches.
const char* kLegend =
    "  1 = changer b\n"
    "  2 = path b\n"
    "  3 = obstacle drop 1 -> 2\n";

// Holds plain pointers into the loaded level and owns none of them, so it must not be used once
// that level is gone. The drops keep the order of the grabber's own list.
struct Changer {
  ColorGrabber* grabber;
  std::vector<ColorDrops*> drops;
  TouchLog* touches;
};

// Takes the first changer in grid order, and at(0) throws on a board without one. Every call adds
// another log to the same object, so call it once per board.
Changer changer(Session& s) {
  Changer c;
  c.grabber = all<ColorGrabber>(s).at(0);
  for (auto& o : c.grabber->colorDrops) c.drops.push_back(o->getComponent<ColorDrops>());
  c.touches = &c.grabber->gameObject().addComponent<TouchLog>();
  return c;
}

// Returns the shared pointer itself, so comparing two results tests for the same material object,
// not merely for equal colours.
pf::MaterialPtr ownMaterial(Movement* m) { return m->myMesh->sharedMaterial; }

TEST(ColorChanger, ChangeKeepsItsTimeline) {
  // The red block slides onto the changer; its colour flies to both cells of the blue path.
  auto s = play(kLegend,
                "########\n"
                "#r....1#\n"
                "####3###\n"
                "#..2.2R#\n"
                "########\n");
  Changer ch = changer(*s);
  ASSERT_EQ(ch.drops.size(), 2u) << "one drop per path cell";
  Movement* red = all<Movement>(*s).at(0);
  const pf::MaterialPtr redMat = ownMaterial(red);
  const pf::Color redColor = redMat->color;
  const pf::Vec3 origin = ch.grabber->transform().position();
  // A drop has delivered only when both the path cell and its rim hold the red block's material
  // object.
  auto delivered = [&](ColorDrops* d) {
    auto* rim = d->colorBlocker.get();
    return d->colorPath->sharedMaterial == redMat && rim->sharedMaterial == redMat;
  };

  Watch w(*s);
  w.on("touch", [&] { return !ch.touches->begins.empty(); });
  w.on("take", [&] { return ch.grabber->currentMaterial == redMat; });
  // The trailing space matters: without it the prefix would also match the colorChangeEffect
  // sounds.
  w.on("change sound", [&] { return !eventTimes(*s, "sound", "colorChange ").empty(); });
  w.on("drops out", [&] { return ch.drops[0]->gameObject().activeSelf() && ch.drops[1]->gameObject().activeSelf(); });
  w.on("paths recoloured", [&] { return delivered(ch.drops[0]) && delivered(ch.drops[1]); });
  w.on("effect sounds", [&] { return eventTimes(*s, "sound", "colorChangeEffect").size() == 2; });
  // The drops are hidden before the change too, so without waiting for "drops out" this would hold
  // at the very first check.
  w.after("drops out", "drops hidden",
          [&] { return !ch.drops[0]->gameObject().activeSelf() && !ch.drops[1]->gameObject().activeSelf(); });
  // Where the drops are in the frame they come out: one step from the changer towards the path.
  std::vector<pf::Vec3> firstStep;
  // This condition never holds, so it is evaluated on every check. It is registered after "drops
  // out" and therefore reads the positions in the same frame that one is first seen; the empty
  // test keeps later frames out.
  w.on("probe", [&] {
    if (firstStep.empty() && w.seen("drops out"))
      for (ColorDrops* d : ch.drops) firstStep.push_back(d->transform().position());
    return false;
  });

  s->swipe(Directions::right);
  w.run(2.0);

  ASSERT_TRUE(w.seen("touch"));
  EXPECT_NEAR(w.since("touch", "take"), 0.2, 1e-4);
  EXPECT_NEAR(w.since("touch", "change sound"), 0.2, 1e-4);
  EXPECT_NEAR(w.since("touch", "drops out"), 0.2, 1e-4);
  // The drops come out at 0.2 s and need 0.5 s to arrive, which gives 0.7; they stay visible about
  // 0.12 s more. Two frames of slack cover the rounding to whole frames.
  EXPECT_NEAR(w.since("touch", "paths recoloured"), 0.7, 2 * kFrame);
  EXPECT_NEAR(w.since("touch", "effect sounds"), w.since("touch", "paths recoloured"), 1e-6);
  EXPECT_NEAR(w.since("touch", "drops hidden"), 0.82, 2 * kFrame);
  EXPECT_EQ(eventTimes(*s, "sound", "colorChange ").size(), 1u) << "one change sound for all drops";

  ASSERT_EQ(firstStep.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    pf::Vec3 target = ch.drops[i]->target->position();
    // One frame of 1/60 s is 1/30 of the 0.5 s flight.
    EXPECT_TRUE(near(firstStep[i], pf::lerp(origin, target, 1.0f / 30), 1e-3f)) << "drops start at the changer";
    EXPECT_TRUE(near(ch.drops[i]->transform().position(), target)) << "and end on their path cell";
  }
  EXPECT_NE(ch.drops[0]->target.get(), ch.drops[1]->target.get());
  // The block keeps its own material and colour; the path now holds that very material.
  EXPECT_EQ(ownMaterial(red), redMat);
  EXPECT_EQ(redMat->color, redColor);
  EXPECT_EQ(red->myColor, redColor);
}

TEST(ColorChanger, SwipeWhileDropsFlySeesTheOldColour) {
  // Bottom red block waits in front of the blue path; the top one brings red to the changer.
  auto s = play(kLegend,
                "#######\n"
                "#r...1#\n"
                "####3##\n"
                "#r.2.R#\n"
                "#######\n");
  Changer ch = changer(*s);
  Movement* bottom = all<Movement>(*s).at(1);
  s->swipe(Directions::right);
  // Waits only for steady blocks, not for the drops' routine, so the test can still catch the drop
  // in flight.
  ASSERT_TRUE(stepUntilInputOpens(*s));
  // The lower block starts in column 1 and the blue path is in column 3, so it stops in column 2.
  ASSERT_TRUE(near(bottom->transform().position(), cell(2, 3, 5)));
  while (!ch.drops[0]->gameObject().activeSelf()) s->step();

  // Drops in flight: input is open, and the path is still blue.
  ASSERT_TRUE(s->controls()->atRest());
  s->swipe(Directions::right);
  EXPECT_FALSE(bottom->isMovable) << "resolved against the path's old colour";
  EXPECT_TRUE(ch.drops[0]->gameObject().activeSelf()) << "the swipe was made while the drop flew";

  ASSERT_TRUE(s->settle(5));
  s->swipe(Directions::right);
  EXPECT_TRUE(bottom->isMovable) << "the path is red now";
  ASSERT_TRUE(s->settle(5));
  EXPECT_TRUE(s->won());
}

// The target is walled in on all four sides, so no block can reach it and end the level between
// the swipes.
TEST(ColorChanger, NextColourRepointsThePathAndLeavesBlocksAlone) {
  // Red goes on first; blue, boxed in below the changer, follows once red has left.
  auto s = play(kLegend,
                "#######\n"
                "#r...1#\n"
                "#####b#\n"
                "#R#23##\n"
                "#######\n");
  Changer ch = changer(*s);
  Movement* red = all<Movement>(*s).at(0);
  Movement* blue = all<Movement>(*s).at(1);
  const pf::MaterialPtr redMat = ownMaterial(red), blueMat = ownMaterial(blue);
  const pf::Color redColor = redMat->color, blueColor = blueMat->color;
  ColorDrops* drop = ch.drops.at(0);

  swipeAndSettle(*s, Directions::right);
  EXPECT_EQ(ch.grabber->currentMaterial, redMat);
  EXPECT_EQ(drop->colorPath->sharedMaterial, redMat);
  // Left takes red back to column 1 and frees the changer; up then lifts blue one cell onto it.
  swipeAndSettle(*s, Directions::left);
  swipeAndSettle(*s, Directions::up);
  ASSERT_TRUE(near(blue->transform().position(), ch.grabber->transform().position()));
  EXPECT_EQ(ch.grabber->currentMaterial, blueMat);
  EXPECT_EQ(drop->colorPath->sharedMaterial, blueMat);
  EXPECT_EQ(drop->colorBlocker->sharedMaterial, blueMat);

  for (auto [m, mat, colour] : {std::tuple{red, redMat, redColor}, std::tuple{blue, blueMat, blueColor}}) {
    EXPECT_EQ(ownMaterial(m), mat);
    EXPECT_EQ(mat->color, colour);
    EXPECT_EQ(m->myColor, colour);
  }
  EXPECT_EQ(eventTimes(*s, "sound", "colorChange ").size(), 2u);
}

TEST(ColorChanger, NoColourGiven) {
  struct Case {
    const char* what;
    const char* grid;
    // When true, exactly one touch must end, less than 0.2 s after it began. Two crossing blocks
    // end two touches and a resting one ends none, so those cases leave it false.
    bool leavesEarly;
  };
  const Case cases[] = {
      {"a block sliding across leaves within 0.2 s",
       "#######\n"
       "#r.1..#\n"
       "##3####\n"
       "#R.2..#\n"
       "#######\n",
       true},
      {"two blocks sliding across one behind the other",
       "#########\n"
       "#rr.1...#\n"
       "##3######\n"
       "#R.2....#\n"
       "#########\n",
       false},
      {"two blocks sliding across with a gap",
       "##########\n"
       "#r..r1...#\n"
       "##3#######\n"
       "#R.2.....#\n"
       "##########\n",
       false},
      {"two blocks sliding across with a wider gap",
       "###########\n"
       "#r...r1...#\n"
       "##3########\n"
       "#R.2......#\n"
       "###########\n",
       false},
      {"a block of the changer's own colour stays on it",
       "#######\n"
       "#b...1#\n"
       "##3####\n"
       "#B.2..#\n"
       "#######\n",
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto s = play(kLegend, k.grid);
    Changer ch = changer(*s);
    const pf::MaterialPtr before = ch.grabber->currentMaterial;
    const pf::MaterialPtr pathBefore = ch.drops.at(0)->colorPath->sharedMaterial;
    swipeAndSettle(*s, Directions::right);
    // A further second outlasts the 0.2 s wait and the flight, so a late change would still show.
    s->step(60);
    ASSERT_GE(ch.touches->begins.size(), 1u) << "the block did touch the changer";
    if (k.leavesEarly) {
      ASSERT_EQ(ch.touches->ends.size(), 1u);
      EXPECT_LT(ch.touches->ends[0] - ch.touches->begins[0], 0.2);
    }
    EXPECT_EQ(ch.grabber->currentMaterial, before);
    EXPECT_EQ(ch.drops[0]->colorPath->sharedMaterial, pathBefore);
    EXPECT_FALSE(ch.drops[0]->gameObject().activeSelf());
    // No trailing space here, so both the change sound and the effect sound are ruled out.
    EXPECT_TRUE(eventTimes(*s, "sound", "colorChange").empty());
  }
}

}  // namespace
}  // namespace tomeli
