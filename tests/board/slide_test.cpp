// Slide resolution on hand-placed rows: every object sits on one line at an along-value a,
// and each case runs in all four directions (the mirrored boards give mirrored results).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace tomeli {
namespace {

const pf::Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

struct Placed {
  float at;
  char color;  // 'r' or 'b'
};

struct RowCase {
  const char* name;
  std::vector<float> walls, blockers;
  std::vector<Placed> paths, blocks;
  std::vector<float> ends;  // expected end of each block, NAN: it cannot move
};

pf::Vec3 onLine(Directions d, float a) {
  switch (d) {
    case Directions::right: return {a, 0, 0};
    case Directions::left: return {-a, 0, 0};
    case Directions::up: return {0, 0, a};
    case Directions::down: return {0, 0, -a};
  }
  return {};
}

float alongLine(Directions d, pf::Vec3 p) {
  switch (d) {
    case Directions::right: return p.x;
    case Directions::left: return -p.x;
    case Directions::up: return p.z;
    case Directions::down: return -p.z;
  }
  return 0;
}

struct Row {
  pf::World world;
  Controls* controls = nullptr;
  std::vector<Movement*> blocks;

  Row(const RowCase& c, Directions d) {
    world.beginBuild();
    auto& logic = world.create("Logic");
    auto& game = logic.addComponent<GameManager>();
    controls = &logic.addComponent<Controls>();
    controls->_game = &game;
    auto solid = [&](const std::string& tag, float at, float size) -> pf::GameObject& {
      auto& o = world.create(tag);
      o.tag = tag;
      o.transform().localPosition = onLine(d, at);
      o.addComponent<pf::Collider>().size = {size, size, size};
      return o;
    };
    for (float w : c.walls) solid("Wall", w, 0.5f);
    for (float b : c.blockers) solid("BlockRay", b, 1.0f);
    for (const Placed& p : c.paths)
      solid("ColorPath", p.at, 1.0f).addComponent<pf::MeshRenderer>().sharedMaterial =
          pf::makeMaterial("path", p.color == 'r' ? kRed : kBlue);
    for (const Placed& b : c.blocks) {
      auto& o = solid("Block", b.at, 0.9f);
      o.addComponent<pf::Rigidbody>();
      auto& m = o.addComponent<Movement>();
      auto& visual = world.create("Visual", &o.transform());
      m.myMesh = &visual.addComponent<pf::MeshRenderer>();
      m.myMesh->sharedMaterial = pf::makeMaterial("block", b.color == 'r' ? kRed : kBlue);
      m.myBlock = &visual.transform();
      m._game = &game;
      m._control = controls;
      blocks.push_back(&m);
    }
    world.endBuild();
    world.step(1.0f / 60);  // everything starts
  }
};

void swipe(Controls& c, Directions d) {
  switch (d) {
    case Directions::right: c.MoveRight(); break;
    case Directions::left: c.MoveLeft(); break;
    case Directions::up: c.MoveUp(); break;
    case Directions::down: c.MoveDown(); break;
  }
}

class SlideCases : public testing::TestWithParam<RowCase> {};

TEST_P(SlideCases, EndsInEveryDirection) {
  const RowCase& c = GetParam();
  for (Directions d : {Directions::right, Directions::left, Directions::up, Directions::down}) {
    SCOPED_TRACE("direction " + std::to_string(static_cast<int>(d)));
    Row row(c, d);
    swipe(*row.controls, d);
    int stuck = 0;
    for (size_t i = 0; i < c.ends.size(); ++i) {
      Movement& m = *row.blocks[i];
      if (std::isnan(c.ends[i])) {
        EXPECT_FALSE(m.isMovable) << "block " << i;
        ++stuck;
      } else {
        ASSERT_TRUE(m.isMovable) << "block " << i;
        EXPECT_FLOAT_EQ(alongLine(d, m.position), c.ends[i]) << "block " << i;
      }
    }
    // One report per block; every stuck block counted steady and unable.
    EXPECT_EQ(row.controls->readyToMoveBlocks, static_cast<int>(c.blocks.size()));
    EXPECT_EQ(row.controls->cantMove, stuck);
    // Travel lands every block on its end, all in the same cycle.
    for (int f = 0; f < 120; ++f) row.world.step(1.0f / 60);
    for (size_t i = 0; i < c.ends.size(); ++i) {
      float expected = std::isnan(c.ends[i]) ? c.blocks[i].at : c.ends[i];
      EXPECT_NEAR(alongLine(d, row.blocks[i]->transform().position()), expected, 1e-5) << "block " << i;
    }
    EXPECT_EQ(row.controls->steadyBlocks, static_cast<int>(c.blocks.size()));
  }
}

const float kStays = NAN;

INSTANTIATE_TEST_SUITE_P(
    Rows, SlideCases,
    testing::Values(
        RowCase{"QueuePacksAgainstTheEnd", {3}, {}, {}, {{0, 'r'}, {1, 'r'}, {2, 'r'}}, {1, 2, 3}},
        RowCase{"StandingOnTheOnlyWall", {3}, {}, {}, {{3, 'r'}}, {kStays}},
        RowCase{"NothingAhead", {}, {}, {}, {{0, 'r'}}, {kStays}},
        RowCase{"WallsBehindOnly", {-2}, {}, {}, {{0, 'r'}}, {kStays}},
        RowCase{"StopsOnLastWallBeforeBlocker", {1, 2, 5}, {3}, {}, {{0, 'r'}}, {2}},
        RowCase{"BlockerBeforeNearestWall", {2, 5}, {1}, {}, {{0, 'r'}}, {kStays}},
        RowCase{"BlockNearWallCountsWithinHalf", {3}, {}, {}, {{0, 'r'}, {3.3f, 'b'}}, {2, kStays}},
        RowCase{"SameColourPassesPath", {5}, {}, {{2, 'r'}}, {{0, 'r'}}, {5}},
        RowCase{"OtherColourStopsBeforePath", {5}, {}, {{2, 'r'}}, {{0, 'b'}}, {1}},
        RowCase{"QueueBehindPassingBlock", {5}, {}, {{3, 'r'}}, {{0, 'b'}, {1, 'r'}}, {2, 5}},
        RowCase{"PassesFirstPathThenBlocker", {3, 8}, {4}, {{2, 'r'}, {6, 'r'}}, {{0, 'r'}}, {3}},
        RowCase{"PassesFirstPathStopsBeforeSecond", {9}, {}, {{2, 'r'}, {6, 'b'}}, {{0, 'r'}}, {5}},
        RowCase{"PassingPathWithBlockBeyond", {6}, {}, {{2, 'r'}}, {{0, 'r'}, {4, 'b'}}, {5, 6}},
        RowCase{"PassingPathWithBlockInFront", {6}, {}, {{3, 'r'}}, {{0, 'r'}, {1, 'b'}}, {1, 2}},
        RowCase{"BlockAlreadyAtItsEnd", {1}, {}, {}, {{0, 'r'}, {1, 'b'}}, {kStays, kStays}},
        // Blocks of a path's colour queued in front of it cross it as far as there is room
        // beyond it, freeing their places; one that would come to rest on the path stops in
        // front of it instead, and the blocks behind queue there.
        RowCase{"QueueOfPathColourCrossesAsFarAsThereIsRoom", {6}, {}, {{5, 'r'}}, {{1, 'b'}, {2, 'r'}, {3, 'r'}}, {3, 4, 6}},
        RowCase{"TwoCrossingBlocksFreeTwoPlaces", {6}, {}, {{4, 'r'}}, {{0, 'b'}, {1, 'r'}, {2, 'r'}}, {3, 5, 6}},
        RowCase{"PassingBehindAStoppedBlockQueues", {6}, {}, {{4, 'r'}}, {{0, 'r'}, {1, 'b'}}, {2, 3}},
        // A slide through a path still stops in front of an obstacle beyond it.
        RowCase{"CrossesItsPathButNotTheObstacleBeyond", {4, 8}, {5}, {{2, 'r'}}, {{0, 'r'}}, {4}}),
    [](const testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

TEST(Slide, ResolutionReadsThePathColourAnew) {
  RowCase c{"", {5}, {}, {{2, 'r'}}, {{0, 'b'}}, {}};
  Row row(c, Directions::right);
  auto hits = row.world.findAllWithTag("ColorPath");
  ASSERT_EQ(hits.size(), 1u);
  hits[0]->getComponent<pf::MeshRenderer>()->sharedMaterial->color = kBlue;
  row.controls->MoveRight();
  EXPECT_FLOAT_EQ(row.blocks[0]->position.x, 5);
}

TEST(Slide, TravellingOrWonBlocksIgnoreTheEvent) {
  RowCase c{"", {3}, {}, {}, {{0, 'r'}}, {}};
  Row row(c, Directions::right);
  row.controls->MoveRight();
  ASSERT_TRUE(row.blocks[0]->travelling() || row.blocks[0]->isMovable);
  row.world.step(1.0f / 60);
  ASSERT_TRUE(row.blocks[0]->travelling());
  row.controls->MoveLeft();  // still travelling: no report
  EXPECT_EQ(row.controls->readyToMoveBlocks, 0);

  for (int f = 0; f < 30; ++f) row.world.step(1.0f / 60);
  row.world.findOne<GameManager>()->win = true;
  row.controls->MoveLeft();
  EXPECT_EQ(row.controls->readyToMoveBlocks, 0);
  EXPECT_FLOAT_EQ(row.blocks[0]->position.x, 3);
}

TEST(Slide, EndTakesTheWallsOtherCoordinates) {
  // A wall a little off the line still ends the slide; the block lands on its centre.
  pf::World w;
  RowCase c{"", {}, {}, {}, {{0, 'r'}}, {}};
  Row row(c, Directions::right);
  auto& wall = row.world.create("Wall");
  wall.tag = "Wall";
  wall.transform().localPosition = {4, 0.1f, 0.2f};
  wall.addComponent<pf::Collider>().size = {0.5f, 0.5f, 0.5f};
  row.controls->MoveRight();
  EXPECT_FLOAT_EQ(row.blocks[0]->position.x, 4);
  EXPECT_FLOAT_EQ(row.blocks[0]->position.y, 0.1f);
  EXPECT_FLOAT_EQ(row.blocks[0]->position.z, 0.2f);
}

}  // namespace
}  // namespace tomeli

#include "board_text_fixture.h"

namespace tomeli {
namespace {

// The builder puts no resting point on a colour path: a path at the end of a line is a dead
// end, and a block of another colour stops in front of it instead of standing on it.
TEST(SlideOnBuiltBoards, APathAtTheEndOfALineIsADeadEnd) {
  for (const char* row : {"#r..1##", "#r..2##"}) {
    SCOPED_TRACE(row);
    auto s = testing_boards::play(std::string("#######\n") + row + "\n#....R#\n#######\n",
                                  "legend:\n  1 = path b\n  2 = path r\n");
    s->swipe(Directions::right);
    ASSERT_TRUE(s->settle());
    EXPECT_TRUE(pf::samePosition(s->world().findOne<Movement>()->transform().position(), {3, 0, 2}));
  }
}

}  // namespace
}  // namespace tomeli
