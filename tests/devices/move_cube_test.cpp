// The keyboard cube: where a key press stops it, how it travels, and which key a frame reads.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "devices/move_cube.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace tomeli {
namespace {

using device_test::kFrame;
using device_test::near;

// A cube at the origin among hand-placed walls and other objects, one row of cells.
struct CubeRig {
  pf::World world;
  MoveCube* cube = nullptr;

  // The time is set before the first step, so the cube's very first frame already runs with it.
  // Walls are added afterwards by the tests.
  explicit CubeRig(float time = 0.15f) {
    pf::GameObject& o = world.create("Cube");
    o.tag = "Cube";
    o.addComponent<pf::Collider>().size = {0.9f, 0.9f, 0.9f};
    cube = &o.addComponent<MoveCube>();
    cube->time = time;
    step();
  }
  // The string serves as both name and tag, and size is the full edge of the collider: a wall of
  // 0.5 placed at 3 spans 2.75 to 3.25.
  pf::GameObject& put(const std::string& tag, pf::Vec3 at, float size) {
    pf::GameObject& o = world.create(tag);
    o.tag = tag;
    o.transform().localPosition = at;
    o.addComponent<pf::Collider>().size = {size, size, size};
    return o;
  }
  pf::GameObject& wall(pf::Vec3 at) { return put("Wall", at, 0.5f); }
  pf::GameObject& block(pf::Vec3 at) { return put("Block", at, 0.9f); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(static_cast<float>(kFrame));
  }
  // The keys go down together before a single step, so one frame sees them all. Nothing here
  // releases a key, which the test for holding relies on.
  void press(const std::vector<pf::Key>& keys) {
    for (pf::Key k : keys) world.input().pressKey(k);
    step();
  }
  pf::Vec3 at() const { return cube->transform().position(); }
};

struct Way {
  const char* name;
  pf::Key key;
  // Has length 1, so multiplying it by a distance gives a position that far ahead: left with 3 is
  // (-3, 0, 0).
  pf::Vec3 unit;  // the direction of travel
};
const Way kWays[] = {
    {"right", pf::Key::RightArrow, {1, 0, 0}},
    {"left", pf::Key::LeftArrow, {-1, 0, 0}},
    {"up", pf::Key::UpArrow, {0, 0, 1}},
    {"down", pf::Key::DownArrow, {0, 0, -1}},
};

TEST(MoveCube, StopsShortOfTheNearestWallInEveryDirection) {
  struct Case {
    const char* what;
    std::vector<float> walls, objects;  // distances ahead of the cube
    float stop;                         // distance travelled; 0: does not move
  };
  // The stop is the nearest wall's distance, less 1, less the objects strictly before it. A wall
  // at 4 with an object at 2 gives 4 - 1 - 1 = 2. Counting the object on the wall at 3 would give
  // 1, and taking the first wall made in {6, 3} would give 5.
  const Case cases[] = {
      {"a wall 3 ahead stops it 1 short, 2 from the start", {3}, {}, 2},
      {"one object between a wall 4 ahead and the cube: 2 short", {4}, {2}, 2},
      {"objects beyond the nearest wall are not counted", {3, 7}, {5, 6}, 2},
      {"nor is one standing on the wall itself", {3}, {3}, 2},
      {"the nearest of several walls, whatever order they were made in", {6, 3}, {}, 2},
      {"a cube one unit in front of a wall stays", {1}, {}, 0},
      {"no wall within 20 units: nothing happens", {}, {2}, 0},
      {"a wall beyond 20 units is not seen", {21}, {}, 0},
  };
  for (const Way& way : kWays)
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(way.name) + ": " + k.what);
      CubeRig rig;
      for (float d : k.walls) rig.wall(way.unit * d);
      for (float d : k.objects) rig.block(way.unit * d);
      rig.step();
      rig.press({way.key});
      // Thirty frames are 0.5 s, well past the default 0.15 s move, so the position is read at
      // rest.
      rig.step(30);
      EXPECT_TRUE(near(rig.at(), way.unit * k.stop)) << rig.at().x << "," << rig.at().z;
      // A move whose end equals its start would pass the position check, so the routine count is
      // what rules it out.
      if (k.stop == 0) {
        EXPECT_EQ(rig.world.runningRoutines(), 0u) << "no move is started";
      }
    }
}

TEST(MoveCube, TakesAllThreeCoordinatesOfTheWall) {
  CubeRig rig;
  // The sideways offsets stay below the wall's half edge of 0.25, so it still crosses the cube's
  // line. The 1 short applies to x alone, while y and z become the wall's own.
  rig.wall({3, 0.2f, 0.1f});
  rig.step();
  rig.press({pf::Key::RightArrow});
  rig.step(30);
  EXPECT_TRUE(near(rig.at(), {2, 0.2f, 0.1f}));
  ASSERT_TRUE(rig.cube->targetWall);
  // The count is 1 even with nothing in between, matching the gap between the wall at 3 and the
  // stop at 2.
  EXPECT_EQ(rig.cube->blocksCount, 1);
}

TEST(MoveCube, TravelsAtAnEvenSpeedForItsTime) {
  CubeRig rig(0.25f);
  rig.wall({5, 0, 0});
  rig.step();
  rig.press({pf::Key::RightArrow});
  // The first step runs in the frame of the press.
  EXPECT_NEAR(rig.at().x, 4 * kFrame / 0.25, 1e-4);
  // Seven frames have now run, counting the one in the press: 4 * 7 / 60 / 0.25 is about 1.87.
  rig.step(6);
  EXPECT_NEAR(rig.at().x, 4 * 7 * kFrame / 0.25, 1e-4);
  rig.step(8);  // 15 steps: 0.25 s
  EXPECT_TRUE(near(rig.at(), {4, 0, 0}));
}

TEST(MoveCube, ZeroTimeArrivesInTheFirstStep) {
  CubeRig rig(0);
  rig.wall({5, 0, 0});
  rig.step();
  // No frames follow the press, so the full 4 units must be covered within its own step.
  rig.press({pf::Key::RightArrow});
  EXPECT_TRUE(near(rig.at(), {4, 0, 0}));
}

TEST(MoveCube, HoldingAKeyDoesNotRepeat) {
  CubeRig rig;
  pf::GameObject& first = rig.wall({3, 0, 0});
  rig.wall({10, 0, 0});
  rig.step();
  rig.press({pf::Key::RightArrow});
  rig.step(30);
  ASSERT_TRUE(near(rig.at(), {2, 0, 0}));
  // With the near wall gone, a repeated move would run on to the far one.
  rig.world.destroy(first);
  rig.step(60);
  EXPECT_TRUE(near(rig.at(), {2, 0, 0}));
  // Only the wall at 10 is left, so a fresh press ends at 10 - 1 = 9.
  rig.press({pf::Key::RightArrow});
  rig.step(30);
  EXPECT_TRUE(near(rig.at(), {9, 0, 0})) << "each press moves once";
}

TEST(MoveCube, OneKeyAFrameInRightLeftUpDownOrder) {
  struct Case {
    std::vector<pf::Key> pressed;  // in the order they went down
    pf::Vec3 stop;
  };
  // The winning key is never the first one down in the first three rows, so press order cannot
  // explain the result. The last row puts a key that is no arrow between two arrows.
  const Case cases[] = {
      {{pf::Key::LeftArrow, pf::Key::RightArrow}, {2, 0, 0}},
      {{pf::Key::DownArrow, pf::Key::UpArrow}, {0, 0, 2}},
      {{pf::Key::DownArrow, pf::Key::LeftArrow}, {-2, 0, 0}},
      {{pf::Key::UpArrow, pf::Key::A, pf::Key::DownArrow}, {0, 0, 2}},
  };
  for (const Case& k : cases) {
    CubeRig rig;
    // With a wall 3 away on all four sides, each arrow has its own stop 2 units out, and the end
    // position tells which key was read.
    for (const Way& way : kWays) rig.wall(way.unit * 3);
    rig.step();
    rig.press(k.pressed);
    rig.step(30);
    EXPECT_TRUE(near(rig.at(), k.stop)) << rig.at().x << "," << rig.at().z;
  }
}

TEST(MoveCube, BuilderGivesTheLevelsCubeTime) {
  struct Case {
    const char* extra;
    float time;
  };
  // Without the setting the default of 0.15 holds, and an explicit 0 must arrive as 0 instead of
  // being treated as unset.
  const Case cases[] = {{"", 0.15f}, {"set cubeTime: 0.4\n", 0.4f}, {"set cubeTime: 0\n", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.extra);
    auto s = device_test::play("  1 = cube\n",
                               "#####\n"
                               "#1.r#\n"
                               "#..R#\n"
                               "#####\n",
                               k.extra);
    auto cubes = device_test::all<MoveCube>(*s);
    // Must abort on failure, since the next line indexes the first cube.
    ASSERT_EQ(cubes.size(), 1u);
    EXPECT_FLOAT_EQ(cubes[0]->time, k.time);
  }
}

}  // namespace
}  // namespace tomeli
