// The generator: proved levels in the asked range, the same ones for the same seed, never a
// twin of a level it was told of.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "play/canonical.h"
#include "play/generator.h"
#include "play/solver.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

// The common starting point: two blocks on 5 by 5 inner cells, par 4 to 6. What is not set here
// keeps its default, so a test turns on the devices it needs.
GenerateOptions small(uint64_t seed) {
  GenerateOptions o;
  o.cols = o.rows = 5;
  o.blocks = 2;
  o.parMin = 4;
  o.parMax = 6;
  o.seed = seed;
  return o;
}

// Steps one generator until it has kept `count` levels; level() is read right after a step that
// returned true, and a false one adds nothing. After 2000 steps it gives up, records a failure and
// returns the short list, so callers that index assert the size first.
std::vector<GeneratedLevel> generate(const GenerateOptions& o, int count, std::set<std::string> known = {}) {
  Generator g(o, std::move(known));
  std::vector<GeneratedLevel> out;
  for (int tries = 0; tries < 2000 && static_cast<int>(out.size()) < count; ++tries)
    if (g.step(0)) out.push_back(g.level());
  EXPECT_EQ(static_cast<int>(out.size()), count) << "after " << g.stats().candidates << " boards";
  return out;
}

TEST(GeneratorTest, TheSameSeedGivesTheSameLevelsAnotherSeedOthers) {
  auto a = generate(small(11), 2), b = generate(small(11), 2), c = generate(small(12), 2);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(a[0].text, b[0].text);
  EXPECT_EQ(a[1].text, b[1].text);
  EXPECT_NE(a[0].text, c[0].text);
}

TEST(GeneratorTest, EveryLevelIsProvedInTheRangeAndReparsesWithItsPar) {
  for (const GeneratedLevel& g : generate(small(5), 3)) {
    EXPECT_GE(g.level.par, 4);
    EXPECT_LE(g.level.par, 6);
    // The solution has one character a swipe, so its length is the par.
    EXPECT_EQ(static_cast<int>(g.difficulty.solution.size()), g.level.par);
    ParseResult again = parseLevel(g.text, "again.lvl");
    ASSERT_TRUE(again.level) << g.text;
    EXPECT_EQ(again.level->par, g.level.par);
    // A fresh map of the written file finds the same optimum.
    EXPECT_EQ(measureGraph(exploreLevel(*again.level)).solution.size(), g.difficulty.solution.size()) << g.text;
  }
}

TEST(GeneratorTest, NeverReturnsALevelItWasToldOf) {
  auto first = generate(small(21), 1);
  ASSERT_EQ(first.size(), 1u);
  // Seed 21 would give the first level again, so listing its canonical form forces the generator
  // past it. Mirrored, turned and recoloured boards share that form and are ruled out with it.
  auto again = generate(small(21), 1, {canonicalForm(first[0].level)});
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(canonicalForm(again[0].level), canonicalForm(first[0].level));
}

int count(const LevelDesc& l, PieceKind kind) {
  int n = 0;
  // Counts cells, not pieces: has() adds 0 or 1 for a cell, whatever else lies in it.
  for (const Cell& c : l.cells) n += c.has(kind);
  return n;
}

// The options a late level asks for each show up in every level made with them, and the
// same seed still makes the same files.
TEST(GeneratorTest, DeviceCountsCubeColoursAndTargetsOnArmsShowUpInEveryLevel) {
  struct Case {
    const char* what;
    GenerateOptions options;
    std::function<void(const LevelDesc&)> expect;
  };
  // Lowers the least par of small() from 4 to 3; the cases below add their own options and use
  // different seeds.
  auto base = [](uint64_t seed) {
    GenerateOptions o = small(seed);
    o.parMin = 3;
    o.parMax = 6;
    return o;
  };
  GenerateOptions rotators = base(31), changers = base(32), doors = base(33), cube = base(34), five = base(35), arms = base(36);
  rotators.rotators = true, rotators.rotatorCount = 2;
  changers.changers = true, changers.changerCount = 2;
  doors.doors = true, doors.doorPairs = 2;
  cube.cube = true;
  five.colours = five.blocks = 5, five.cols = five.rows = 4;
  arms.rotators = arms.targetsOnArms = true;
  GenerateOptions dense = base(37);
  dense.obstacleShareMin = 40, dense.obstacleShareMax = 48;
  const Case cases[] = {
      {"two rotators", rotators, [](const LevelDesc& l) { EXPECT_EQ(count(l, PieceKind::rotator), 2); }},
      {"two changers", changers,
       [](const LevelDesc& l) {
         EXPECT_EQ(count(l, PieceKind::changer), 2);
         std::set<char> painting;
         // The set keeps a ref once however many cells carry it, so two changers sharing one ref
         // would give a size of 1.
         for (const Cell& c : l.cells)
           if (const Piece* d = c.find(PieceKind::drop)) painting.insert(d->ref);
         EXPECT_EQ(painting.size(), 2u) << "each changer paints a path of its own";
       }},
      {"two door pairs", doors,
       [](const LevelDesc& l) {
         std::map<std::string, int> pairs;
         for (const Cell& c : l.cells)
           if (const Piece* d = c.find(PieceKind::door)) ++pairs[d->name];
         // A pair is two cells with one name; comparing the whole map also rules out a lone door
         // and a third name.
         EXPECT_EQ(pairs, (std::map<std::string, int>{{"a", 2}, {"b", 2}}));
       }},
      {"a cube", cube, [](const LevelDesc& l) { EXPECT_EQ(count(l, PieceKind::cube), 1); }},
      {"five colours", five,
       [](const LevelDesc& l) {
         EXPECT_EQ(l.palette.size(), 5u);
         std::set<char> targets;
         for (const Cell& c : l.cells)
           if (const Piece* t = c.find(PieceKind::target)) targets.insert(t->color);
         EXPECT_EQ(targets.size(), 5u);
       }},
      {"a target on an arm", arms,
       [](const LevelDesc& l) {
         int both = 0;
         // Both pieces have to lie in the same cell; an arm here and a target there add nothing.
         for (const Cell& c : l.cells) both += c.has(PieceKind::arm) && c.has(PieceKind::target);
         EXPECT_GE(both, 1);
       }},
      {"dense obstacles", dense,
       [](const LevelDesc& l) {
         int inside = 0;
         // Leaves out the outermost rows and columns, so that the border does not count towards
         // the share.
         for (const Cell& c : l.cells)
           inside += c.col > 0 && c.row > 0 && c.col < l.cols - 1 && c.row < l.rows - 1 && c.has(PieceKind::obstacle);
         EXPECT_GE(inside, 10) << "40 to 48 % of 25 cells";
         EXPECT_LE(inside, 12);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = generate(c.options, 2), b = generate(c.options, 2);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].text, b[i].text);
      c.expect(a[i].level);
      // The written file proves to the same optimum.
      ParseResult again = parseLevel(a[i].text, "again.lvl");
      ASSERT_TRUE(again.level) << a[i].text;
      // Only lengths are compared, since a level can have several shortest solutions.
      EXPECT_EQ(measureGraph(exploreLevel(*again.level)).solution.size(), static_cast<size_t>(a[i].level.par)) << a[i].text;
    }
  }
}

TEST(GeneratorTest, DropsLevelsLuckClearsAndLevelsWhoseSolutionLeavesADeviceOut) {
  GenerateOptions lucky = small(41);
  lucky.parMin = 3;
  lucky.maxLuck = 0.05;
  Generator g(lucky);
  std::vector<GeneratedLevel> kept;
  for (int tries = 0; tries < 3000 && kept.size() < 2; ++tries)
    if (g.step(0)) kept.push_back(g.level());
  ASSERT_EQ(kept.size(), 2u);
  // The limit checked below could also hold by chance; this counter shows that boards were turned
  // away for it.
  EXPECT_GT(g.stats().tooLucky, 0u) << "small boards at par 3 to 6 are often cleared by luck";
  for (const GeneratedLevel& l : kept) EXPECT_LE(l.difficulty.randomClear, 0.05) << l.text;

  GenerateOptions uses = small(42);
  uses.doors = uses.changers = true;
  // These are the names devicesUsed() gives and parseDeviceList() stores: "changer" in the
  // singular, though the option is `changers`.
  uses.mustUse = {"doors", "changer"};
  Generator h(uses);
  kept.clear();
  for (int tries = 0; tries < 3000 && kept.size() < 2; ++tries)
    if (h.step(0)) kept.push_back(h.level());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_GT(h.stats().devicesUnused, 0u);
  // An exact match on the joined names: both devices act in the solution, and no other kind is
  // listed.
  for (const GeneratedLevel& l : kept) EXPECT_EQ(devicesUsed(l.level, l.difficulty.solution), "doors changer") << l.text;
}

// Two hubs or two changers on a board are no richer when the solution leaves one of them
// idle: a hub walled off from the only block is a spare, and so is it beside a hub that turns.
// Shipped levels use all of theirs: the finale two hubs and two changers, Glassblower and
// High tide two changers each.
TEST(GeneratorTest, TellsASpareRotatorOrChangerFromOnesThatAllAct) {
  // Puts the rows under a header that defines a hub and its arm, whether or not the rows use them.
  // Rows that fail to parse record a failure and give an empty level, so an empty optional is not
  // read.
  auto board = [](const std::string& rows) {
    ParseResult r = parseLevel("title: Spare\npar: 1\nbase: #000000\nconnector: #ffffff\ncolor r: #ff0000\n"
                               "legend:\n  1 = rotator cw\n  2 = arm 1\ngrid:\n" + rows, "spare.lvl");
    EXPECT_TRUE(r.level) << rows;
    return r.level ? *r.level : LevelDesc{};
  };
  struct Case {
    const char* what;
    LevelDesc level;
    bool all;
  };
  const LevelPack pack = loadLevelPack();
  auto shipped = [&](const char* file) {
    // The slash makes the whole file name match: "tide.lvl" would not find "high-tide.lvl".
    const auto it = std::find_if(pack.levels.begin(), pack.levels.end(),
                                 [&](const LevelDesc& l) { return l.file.ends_with(std::string("/") + file); });
    EXPECT_NE(it, pack.levels.end()) << file;
    return it != pack.levels.end() ? *it : LevelDesc{};
  };
  // A board without hubs or changers counts as one where all act, as none is left idle.
  const Case cases[] = {
      {"no device", board("#######\n#r...R#\n#######\n"), true},
      {"a hub no block reaches", board("#######\n#r...R#\n#######\n#..2..#\n#..1..#\n#######\n"), false},
      {"the finale", shipped("finale.lvl"), true},
      {"Glassblower", shipped("glassblower.lvl"), true},
      {"High tide", shipped("high-tide.lvl"), true},
  };
  for (const Case& c : cases) {
    const SolveResult r = solveLevel(c.level);
    ASSERT_EQ(r.outcome, SolveResult::Outcome::solved) << c.what;
    EXPECT_EQ(everyRotatorAndChangerActs(c.level, r.solution), c.all) << c.what;
  }
  // And the generator keeps only levels whose hubs all turn.
  GenerateOptions o = small(52);
  o.parMin = 3;
  o.rows = 4;
  o.rotators = o.everyDevice = true;
  o.rotatorCount = 2;
  Generator g(o);
  std::vector<GeneratedLevel> kept;
  for (int tries = 0; tries < 3000 && kept.size() < 2; ++tries)
    if (g.step(0)) kept.push_back(g.level());
  ASSERT_EQ(kept.size(), 2u);
  // Shows that the filter turned boards away, rather than never meeting a spare hub.
  EXPECT_GT(g.stats().spareDevices, 0u) << "a second hub is often left idle";
  for (const GeneratedLevel& l : kept) {
    // The number of hubs matters too: a board with a single hub could pass the next check without
    // being what was asked for.
    EXPECT_EQ(count(l.level, PieceKind::rotator), 2) << l.text;
    EXPECT_TRUE(everyRotatorAndChangerActs(l.level, l.difficulty.solution)) << l.text;
  }
}

TEST(GeneratorTest, ReadsAPieceMix) {
  GenerateOptions o;
  std::string error;
  ASSERT_TRUE(parsePieceMix("obstacles,doors,changers", o, error));
  EXPECT_EQ(pieceMixName(o), "obstacles doors changers");
  // The same options are used again: "plain" clears the pieces of the call before, so a mix
  // replaces the earlier one and does not add to it.
  ASSERT_TRUE(parsePieceMix("plain", o, error));
  EXPECT_EQ(pieceMixName(o), "plain");
  EXPECT_FALSE(parsePieceMix("obstacles,lasers", o, error));
  EXPECT_NE(error.find("lasers"), std::string::npos);
  o.rotators = o.changers = o.cube = true;
  o.rotatorCount = o.changerCount = 2;
  // A count of two is listed apart from the plain name, so "rotators" is followed later by
  // "rotators x2".
  EXPECT_EQ(pieceMixName(o), "obstacles rotators changers rotators x2 changers x2 cube");

  std::set<std::string> devices;
  ASSERT_TRUE(parseDeviceList("doors,rotator,changers", devices, error));
  // The list says "changers" but the set holds "changer", the form that mustUse takes.
  EXPECT_EQ(devices, (std::set<std::string>{"doors", "rotator", "changer"}));
  EXPECT_FALSE(parseDeviceList("doors,lasers", devices, error));
  EXPECT_NE(error.find("lasers"), std::string::npos);
}

}  // namespace
}  // namespace tomeli
