// tomeli generate writes level files that tomeli check accepts, joins them to the folder's
// play order, and writes the same bytes for the same seed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/cli.h"
#include "play/temp_folder.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

// Calls generateCommand in the test process and judges it by its status, its texts and the level
// files it leaves in temporary folders. Repeatability is tested by generating into two folders and
// comparing the files byte for byte. The pack loader and checkCommand then read one of those
// folders, which shows that the rest of the program accepts what was written. A caller of run()
// passes a pointer for each text it wants; a null one drops that text.
int run(std::vector<std::string> args, std::string* outText = nullptr, std::string* errText = nullptr) {
  std::ostringstream out, err;
  const int code = generateCommand(args, out, err);
  if (outText) *outText = out.str();
  if (errText) *errText = err.str();
  return code;
}

// Binary mode keeps line ends as they are, so equal strings mean equal bytes. A file that cannot
// be opened gives an empty string and no error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two small levels for each call. The files are named after the seed and a count from 1, so seed 9
// gives gen-9-1.lvl and gen-9-2.lvl.
std::vector<std::string> args(const std::string& dir, const std::string& seed) {
  return {"--out", dir, "--size", "5x5", "--blocks", "2", "--par", "4-6", "--count", "2", "--seed", seed};
}

TEST(GenerateTest, WritesLevelsThatCheckAcceptsAndTheSameBytesForTheSameSeed) {
  TempFolder a, b;
  std::string out, err;
  ASSERT_EQ(run(args(a.path(), "9"), &out, &err), 0) << out << err;
  EXPECT_NE(out.find("gen-9-1.lvl: par "), std::string::npos) << out;
  ASSERT_EQ(run(args(b.path(), "9")), 0);
  for (const char* f : {"/gen-9-1.lvl", "/gen-9-2.lvl"}) {
    // Without this, two missing files would both read as empty and pass as equal.
    EXPECT_FALSE(slurp(a.path() + f).empty());
    EXPECT_EQ(slurp(a.path() + f), slurp(b.path() + f)) << f;
  }
  // A second run joins the end of the play order and makes no twin of the first.
  ASSERT_EQ(run(args(a.path(), "10")), 0);
  LevelPack pack = loadLevelPack(a.path());
  ASSERT_TRUE(pack.errors.empty()) << pack.errors.front();
  ASSERT_EQ(pack.levels.size(), 4u);
  // Two levels from each run make four, and the last of them must be the second level of seed 10:
  // new files go behind the old ones in the play order.
  EXPECT_NE(pack.levels[3].file.find("gen-10-2.lvl"), std::string::npos);

  std::ostringstream cout, cerr;
  EXPECT_EQ(checkCommand({a.path()}, cout, cerr), 0) << cout.str() << cerr.str();
  // The check covers both runs together, so "0 twins" also means that no level of seed 10 repeats
  // one of seed 9.
  EXPECT_NE(cout.str().find("4 levels, 0 failing, 0 twins"), std::string::npos) << cout.str();
}

// The device counts join the mix whether they come before or after --pieces, and the
// summary line names them.
TEST(GenerateTest, DeviceCountsJoinTheMixInAnyOrder) {
  TempFolder a, b;
  std::string outA, outB;
  const std::vector<std::string> common = {"--size", "5x5", "--blocks", "2", "--par", "3-6", "--seed", "5", "--cube"};
  // Here --pieces comes after the count. If it replaced the mix instead of adding to it, the
  // changers would be lost in this order and kept in the other.
  std::vector<std::string> first = {"--out", a.path(), "--changers", "2", "--pieces", "obstacles"};
  std::vector<std::string> second = {"--out", b.path(), "--pieces", "obstacles", "--changers", "2"};
  first.insert(first.end(), common.begin(), common.end());
  second.insert(second.end(), common.begin(), common.end());
  ASSERT_EQ(run(first, &outA), 0) << outA;
  ASSERT_EQ(run(second, &outB), 0) << outB;
  EXPECT_NE(outA.find("(obstacles changers changers x2 cube, par 3-6)"), std::string::npos) << outA;
  // Seed and options are the same apart from their order, so any difference between the files
  // would come from that order.
  EXPECT_EQ(slurp(a.path() + "/gen-5-1.lvl"), slurp(b.path() + "/gen-5-1.lvl"));
  EXPECT_NE(slurp(a.path() + "/gen-5-1.lvl").find("= cube"), std::string::npos);
}

TEST(GenerateTest, RefusesBadOptions) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each row is meant to break one rule. Three colours with two blocks fail for want of blocks,
  // while six colours come with six blocks, so that only the limit on colours can refuse them.
  // "9-4" and "40-20" are ranges whose lower end is above the upper one.
  const Case cases[] = {
      {{"--size", "5x5"}, "needs --out"},
      {{"--out", "/tmp/x", "--pieces", "lasers"}, "unknown piece 'lasers'"},
      {{"--out", "/tmp/x", "--par", "9-4"}, "bad value for --par"},
      {{"--out", "/tmp/x", "--size", "30x5"}, "bad value for --size"},
      {{"--out", "/tmp/x", "--colours", "3", "--blocks", "2"}, "at least --colours"},
      {{"--out", "/tmp/x", "--frobnicate"}, "unexpected argument"},
      {{"--out", "/tmp/x", "--colours", "6", "--blocks", "6"}, "bad value for --colours"},
      {{"--out", "/tmp/x", "--rotators", "4"}, "bad value for --rotators"},
      {{"--out", "/tmp/x", "--max-luck", "120"}, "bad value for --max-luck"},
      {{"--out", "/tmp/x", "--uses", "doors,lasers"}, "unknown device 'lasers'"},
      {{"--out", "/tmp/x", "--obstacle-share", "40-20"}, "bad value for --obstacle-share"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(run(c.args, nullptr, &err), 2) << c.says;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace tomeli
