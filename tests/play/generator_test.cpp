// The generator: proved levels in the asked range, the same ones for the same seed, never a
// twin of a level it was told of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/canonical.h"
#include "play/generator.h"

namespace tomeli {
namespace {

GenerateOptions small(uint64_t seed) {
  GenerateOptions o;
  o.cols = o.rows = 5;
  o.blocks = 2;
  o.parMin = 4;
  o.parMax = 6;
  o.seed = seed;
  return o;
}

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
  auto again = generate(small(21), 1, {canonicalForm(first[0].level)});
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(canonicalForm(again[0].level), canonicalForm(first[0].level));
}

TEST(GeneratorTest, ReadsAPieceMix) {
  GenerateOptions o;
  std::string error;
  ASSERT_TRUE(parsePieceMix("obstacles,doors,changers", o, error));
  EXPECT_EQ(pieceMixName(o), "obstacles doors changers");
  ASSERT_TRUE(parsePieceMix("plain", o, error));
  EXPECT_EQ(pieceMixName(o), "plain");
  EXPECT_FALSE(parsePieceMix("obstacles,lasers", o, error));
  EXPECT_NE(error.find("lasers"), std::string::npos);
}

}  // namespace
}  // namespace tomeli
