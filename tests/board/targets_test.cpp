// Targets and the level clear on real levels, stepped frame by frame at 60 fps: the stay
// check, what does not charge, leaving, the single clear, the analytics event, the input
// stop, the palette, and the designer's two commands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "play/session.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board/target_point.h"
#include "progress/data_holder.h"
#include "scenes/level_builder.h"
#include "scenes/level_text.h"

namespace tomeli {
namespace {

LevelDesc level(const std::string& grid) {
  ParseResult r = parseLevel("title: T\npar: 1\nbase: #203040\nconnector: #8090a0\n"
                             "color r: #e63946\ncolor b: #457b9d\ngrid:\n" + grid,
                             "test.lvl");
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front().text());
  return r.level.value_or(LevelDesc{});
}

// `copies` of one level in a row, started: the first frame has run.
std::unique_ptr<Session> play(const std::string& grid, int copies = 1) {
  auto s = std::make_unique<Session>(std::vector<LevelDesc>(static_cast<size_t>(copies), level(grid)));
  s->step();
  return s;
}

std::vector<Movement*> blocks(Session& s) { return s.world().findAll<Movement>(); }
TargetPoint& target(Session& s, size_t i) { return *s.game()->targets.at(i); }
bool charged(const Movement& m) { return m.chargeDot && m.chargeDot->activeSelf(); }
unsigned long long frame(Session& s) { return s.world().clock().frameCount(); }

// Steps until `holds`, at most `frames` frames; false if it never did.
bool stepUntil(Session& s, int frames, const std::function<bool()>& holds) {
  for (int f = 0; f < frames && !holds(); ++f) s.step();
  return holds();
}

// Recorded events of a kind whose detail starts with `prefix`.
std::vector<pf::Event> recorded(Session& s, const std::string& kind, const std::string& prefix = {}) {
  std::vector<pf::Event> out;
  for (const pf::Event& e : s.world().recorder().ofKind(kind))
    if (e.detail.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

// Right: the red block stops on its target. Down: the blue block stops on its own, and the
// red one stays where it is.
const char* const kOneThenTheOther =
    "######\n"
    "#r..R#\n"
    "#b####\n"
    "#.####\n"
    "#B####\n"
    "######\n";

TEST(StayCheck, ChargesAMatchingBlock0_15sAfterItEntersItsTarget) {
  auto s = play(kOneThenTheOther);
  Movement& r = *blocks(*s)[0];
  TargetPoint& red = target(*s, 0);
  s->swipe(Directions::right);
  ASSERT_TRUE(stepUntil(*s, 30, [&] { return red.isSet; }));
  const auto entered = frame(*s);

  s->step(8);
  EXPECT_FALSE(charged(r));
  EXPECT_TRUE(recorded(*s, "sound", "glow ").empty());
  s->step();  // 9 frames are 0.15 s
  EXPECT_TRUE(charged(r));
  const double now = s->world().time();
  auto glow = recorded(*s, "sound", "glow "), success = recorded(*s, "haptic", "success");
  ASSERT_EQ(glow.size(), 1u);
  ASSERT_EQ(success.size(), 1u);
  EXPECT_EQ(glow[0].time, now);
  EXPECT_EQ(success[0].time, now);
  EXPECT_EQ(frame(*s), entered + 9);

  // One of two targets: counted, but nothing is scheduled and the level goes on.
  EXPECT_EQ(s->game()->targetSetCount, 1);
  EXPECT_FALSE(s->game()->isInvoking("CrossCheckWin"));
  s->step(120);
  EXPECT_FALSE(s->won());
  EXPECT_TRUE(charged(r));
}

TEST(StayCheck, TheLastTargetToBeSetClearsTheLevel0_15sAfterItsCharge) {
  auto s = play(kOneThenTheOther);
  Movement& r = *blocks(*s)[0];
  Movement& b = *blocks(*s)[1];
  s->swipe(Directions::right);
  ASSERT_TRUE(s->settle());
  s->swipe(Directions::down);
  ASSERT_TRUE(stepUntil(*s, 60, [&] { return charged(b); }));
  EXPECT_EQ(s->game()->targetSetCount, 2);

  s->step(8);
  EXPECT_FALSE(s->won());
  EXPECT_TRUE(recorded(*s, "analytics").empty());
  s->step();
  EXPECT_TRUE(s->won());
  auto analytics = recorded(*s, "analytics");
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0].time, s->world().time());
  EXPECT_TRUE(charged(r)) << "the first block kept its marker";
}

// A block that does not both match and stay leaves the target as it was.
struct NoChargeCase {
  const char* name;
  const char* grid;
  bool setOnTheWay;  // a matching block crossing sets the target for a moment
};

class NoCharge : public testing::TestWithParam<NoChargeCase> {};

TEST_P(NoCharge, LeavesTheTargetUnsetAndTheBlockUncharged) {
  auto s = play(GetParam().grid);
  TargetPoint& red = target(*s, 0);
  s->swipe(Directions::right);
  bool everSet = false, everCharged = false;
  for (int f = 0; f < 120; ++f) {
    s->step();
    everSet = everSet || red.isSet;
    for (Movement* m : blocks(*s)) everCharged = everCharged || charged(*m);
  }
  EXPECT_EQ(everSet, GetParam().setOnTheWay);
  EXPECT_FALSE(red.isSet);
  EXPECT_FALSE(everCharged);
  EXPECT_TRUE(recorded(*s, "sound", "glow ").empty());
  EXPECT_TRUE(recorded(*s, "haptic", "success").empty());
  EXPECT_EQ(s->game()->targetSetCount, 0);
  EXPECT_FALSE(s->won());
  EXPECT_FALSE(blocks(*s)[0]->travelling()) << "the block has come to rest";
}

INSTANTIATE_TEST_SUITE_P(Blocks, NoCharge,
                         testing::Values(NoChargeCase{"MatchingBlockSlidesAcross",
                                                      "#######\n"
                                                      "#r.R..#\n"
                                                      "#######\n",
                                                      true},
                                         NoChargeCase{"OtherColourStopsOnIt",
                                                      "######\n"
                                                      "#b..R#\n"
                                                      "#r####\n"
                                                      "######\n",
                                                      false}),
                         [](const testing::TestParamInfo<NoChargeCase>& i) { return std::string(i.param.name); });

TEST(LeavingBlock, UnsetsItsTargetAndPutsItsMarkerOut) {
  auto s = play(kOneThenTheOther);
  Movement& r = *blocks(*s)[0];
  TargetPoint& red = target(*s, 0);
  s->swipe(Directions::right);
  ASSERT_TRUE(s->settle());
  ASSERT_TRUE(red.isSet);
  ASSERT_TRUE(charged(r));

  s->swipe(Directions::left);
  ASSERT_TRUE(stepUntil(*s, 30, [&] { return !red.isSet; }));
  EXPECT_FALSE(charged(r)) << "the marker goes out in the frame the block leaves";
  s->step(60);
  EXPECT_FALSE(red.isSet);
  EXPECT_FALSE(charged(r));
}

const char* const kTwoInOneSwipe =
    "######\n"
    "#r..R#\n"
    "#b..B#\n"
    "######\n";

TEST(LevelClear, TwoTargetsSetByOneSwipeClearTheLevelOnce) {
  auto s = play(kTwoInOneSwipe, 3);
  std::vector<pf::Ref<Movement>> old;
  for (Movement* m : blocks(*s)) old.push_back(m);
  s->swipe(Directions::right);
  ASSERT_TRUE(stepUntil(*s, 60, [&] { return charged(*old[0]) || charged(*old[1]); }));
  EXPECT_TRUE(charged(*old[0]) && charged(*old[1])) << "both stay checks end in the same frame";
  ASSERT_TRUE(stepUntil(*s, 30, [&] { return s->won(); }));

  // One clear: one celebration per block (three tweens each, not six).
  ASSERT_TRUE(stepUntil(*s, 60, [&] { return s->world().tweens().runningOn(*old[0]->myBlock) > 0; }));
  for (auto& m : old) EXPECT_EQ(s->world().tweens().runningOn(*m->myBlock), 3u);
  s->step(250);
  auto analytics = recorded(*s, "analytics");
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0].detail, "1");
  EXPECT_EQ(recorded(*s, "sound", "levelClear ").size(), 1u);
  EXPECT_EQ(DataHolder::instance->levelID, 1) << "one step to the next level";
  EXPECT_FALSE(old[0]) << "the cleared level is gone";
}

class AnalyticsName : public testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(AnalyticsName, IsTheLevelNumberCountedFromOne) {
  auto [index, name] = GetParam();
  Session s(std::vector<LevelDesc>(10, level("#####\n#r.R#\n#####\n")));
  DataHolder::instance->levelID = index;
  DataHolder::instance->clearedLevels = index;
  s.step();
  s.swipe(Directions::right);
  ASSERT_TRUE(stepUntil(s, 120, [&] { return s.won(); }));
  auto analytics = recorded(s, "analytics");
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0].detail, name);
}

INSTANTIATE_TEST_SUITE_P(Levels, AnalyticsName,
                         testing::Values(std::pair{0, "1"}, std::pair{1, "2"}, std::pair{9, "10"}));

TEST(LevelClear, SwipesAreIgnoredWhileTheWinSequenceRuns) {
  auto s = play("#######\n#.r..R#\n#######\n");
  pf::Ref<Movement> r = blocks(*s)[0];
  pf::Ref<Controls> controls = s->controls();
  s->swipe(Directions::right);
  ASSERT_TRUE(stepUntil(*s, 60, [&] { return s->won(); }));
  const auto cleared = frame(*s);
  const pf::Vec3 at = r->transform().position();
  const size_t logs = recorded(*s, "log").size(), sounds = recorded(*s, "sound").size();

  // Frames after the clear at which a left swipe begins: at once, with the celebration,
  // under the fade, and shortly before the next level comes at frame 186 (3.1 s).
  for (int after : {1, 42, 114, 169}) {
    while (frame(*s) + 1 < cleared + static_cast<unsigned>(after)) s->step();
    s->swipe(Directions::left);
    s->step(4);
    ASSERT_TRUE(controls && r) << "still the cleared level";
    EXPECT_EQ(recorded(*s, "log").size(), logs) << "the swipe " << after << " frames after the clear was never read";
    EXPECT_EQ(r->transform().position(), at);
  }
  EXPECT_EQ(recorded(*s, "sound", "move ").size() + recorded(*s, "sound", "block ").size(), 1u)
      << "only the clearing swipe's move sound";
  EXPECT_EQ(recorded(*s, "sound").size(), sounds + 1) << "and the clear sound";
}

TEST(Palette, IsPaintedWhenTheLevelIsCreatedAndReadByBlocksAndTargets) {
  const LevelDesc desc = level(kTwoInOneSwipe);
  const pf::Color scribble{1, 0, 1, 1};
  pf::Prefab built = levelTemplate(desc);
  GameManager* game = nullptr;
  // The shared materials hold a stale colour when the level is built.
  pf::Prefab stale = [&](pf::GameObject& root) {
    built(root);
    for (pf::Transform* child : root.transform().children())
      if (auto* g = child->gameObject().getComponent<GameManager>()) game = g;
    for (auto& m : game->materials) m->color = scribble;
    game->baseMat->color = scribble;
    game->connectorMat->color = scribble;
  };
  pf::World w;
  w.instantiate(stale, "Level");
  ASSERT_TRUE(game);
  // Created, and nothing has started yet.
  ASSERT_EQ(game->materials.size(), desc.palette.size());
  for (size_t i = 0; i < game->materials.size(); ++i)
    EXPECT_EQ(game->materials[i]->color, game->levelColors[i]) << "material " << i;
  EXPECT_EQ(game->baseMat->color, toColor(desc.base));
  EXPECT_EQ(game->connectorMat->color, toColor(desc.connector));

  w.step(kFrameTime);
  auto colourOf = [&](const std::string& name) { return toColor(desc.palette.at(name.at(name.find(' ') + 1))); };
  std::vector<Movement*> bs = w.findAll<Movement>();
  std::vector<TargetPoint*> ts = w.findAll<TargetPoint>();
  ASSERT_EQ(bs.size(), 2u);
  ASSERT_EQ(ts.size(), 2u);
  for (Movement* m : bs) EXPECT_EQ(m->myColor, colourOf(m->gameObject().name)) << m->gameObject().name;
  for (TargetPoint* t : ts) EXPECT_EQ(t->myColor, colourOf(t->gameObject().name)) << t->gameObject().name;
}

TEST(DesignTime, SaveLevelColorsCapturesThePaletteAndMakesTheFadeTransparent) {
  auto s = play(kTwoInOneSwipe);
  GameManager& g = *s->game();
  ASSERT_EQ(g.materials.size(), 2u);
  const pf::Color first{0.1f, 0.2f, 0.3f, 1}, second{0.4f, 0.5f, 0.6f, 0.7f}, base{0.9f, 0.8f, 0.7f, 0.5f},
      connector{0.3f, 0.3f, 0.3f, 1};
  g.materials[0]->color = first;
  g.materials[1]->color = second;
  g.baseMat->color = base;
  g.connectorMat->color = connector;

  g.SaveLevelColors();
  EXPECT_EQ(g.levelColors, (std::vector<pf::Color>{first, second}));
  EXPECT_EQ(g.baseColor, base);
  EXPECT_EQ(g.connectorColor, connector);
  EXPECT_EQ(g.fadeIn->getComponent<pf::SpriteRenderer>()->color, (pf::Color{base.r, base.g, base.b, 0}));
}

TEST(DesignTime, GetTargetsListsEveryTargetOfTheLevel) {
  auto s = play(kTwoInOneSwipe);
  GameManager& g = *s->game();
  const std::vector<pf::Ref<TargetPoint>> built = g.targets;
  ASSERT_EQ(built.size(), 2u);
  g.targets.clear();
  g.GetTargets();
  EXPECT_EQ(g.targets, built);
}

}  // namespace
}  // namespace tomeli

namespace tomeli {
namespace {

// One block comes onto a target in the same swipe as a block of that colour leaves it: the
// target stays set by the block now on it, and the level clears.
TEST(TargetHandOver, ABlockLeavingDoesNotUnsetTheBlockArriving) {
  auto s = play(
      "-#####\n"
      "##...#\n"
      "#r.r.#\n"
      "#..RR#\n"
      "######\n");
  for (Directions d : {Directions::left, Directions::down, Directions::right}) {
    s->swipe(d);
    s->settle();
  }
  ASSERT_TRUE(s->won());
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(target(*s, i).isSet);
}

TEST(TargetHandOver, ABlockThatOnlySlidAcrossIsNotCharged) {
  // The front red block slides across the target to the end of the row; the one behind it
  // stops on the target. Only the one on the target lights up, and the glow plays once.
  auto s = play(
      "#######\n"
      "#rr.R.#\n"
      "#######\n");
  s->swipe(Directions::right);
  s->settle();
  ASSERT_TRUE(s->won());
  std::vector<Movement*> b = blocks(*s);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(charged(*b[0])) << "the block on the target";
  EXPECT_FALSE(charged(*b[1])) << "the block that slid across it";
  EXPECT_EQ(recorded(*s, "sound", "glow ").size(), 1u);
}

}  // namespace
}  // namespace tomeli
