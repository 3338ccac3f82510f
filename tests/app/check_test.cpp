// tomeli check over a folder of levels: the difficulty columns, the pack's table, and a pack
// that holds one puzzle twice.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/cli.h"
#include "play/temp_folder.h"

namespace tomeli {
namespace {

const char* kHeader = "title: %s\npar: %p\nbase: #101010\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\ngrid:\n";

void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string level(const std::string& title, const std::string& grid, int par = 2) {
  std::string h = kHeader;
  h.replace(h.find("%s"), 2, title);
  h.replace(h.find("%p"), 2, std::to_string(par));
  return h + grid;
}

// The trap board of the state graph's test (two dead ends of five states), and a second.
const char* kTrap = "######\n#.r..#\n##.###\n#R...#\n######\n";
const char* kOther = "######\n#.r.R#\n#.####\n######\n";

struct CheckRun {
  int code;
  std::string out, err;
};

CheckRun check(const std::string& dir, bool table) {
  std::ostringstream out, err;
  std::vector<std::string> args{dir};
  if (table) args.push_back("--table");
  const int code = checkCommand(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(CheckTest, PrintsTheDifficultyOfEveryLevelAndThePacksTable) {
  TempFolder dir;
  write(dir.path() + "/order.txt", "trap.lvl\n");
  write(dir.path() + "/trap.lvl", level("Trap", kTrap));
  CheckRun plain = check(dir.path(), false);
  EXPECT_EQ(plain.code, 0) << plain.out << plain.err;
  EXPECT_NE(plain.out.find("dead  safe"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("40%     2"), std::string::npos) << plain.out;

  CheckRun table = check(dir.path(), true);
  EXPECT_EQ(table.code, 0) << table.err;
  EXPECT_NE(table.out.find("| 1 | Trap | 2 | 5 | 40 % | 2 | 2.00 | 25 % | - |"), std::string::npos) << table.out;
}

// A chapter opens on a level that cannot be lost; past the first chapter no level is one
// that luck alone clears; the first chapter and every opening may be as easy as they like.
TEST(CheckTest, ChaptersOpenSafelyAndLuckClearsNothingPastTheFirst) {
  const std::string easy = level("Easy", kOther, 1);  // one swipe right clears it
  struct Case {
    const char* order;
    int code;
    const char* fragment;  // in the table's errors, when failing
  } cases[] = {
      {"chapter: One\neasy.lvl\ntrap.lvl\nchapter: Two\neasy2.lvl\ntrap2.lvl\n", 0, ""},
      {"chapter: One\neasy.lvl\nchapter: Two\ntrap.lvl\n", 1, "trap.lvl: OPENS A CHAPTER WITH 2 DEAD-END STATES"},
      {"chapter: One\ntrap.lvl\nchapter: Two\neasy2.lvl\neasy.lvl\n", 1, "easy.lvl: RANDOM SWIPES CLEAR IT IN 100 %"},
      {"chapter: One\neasy.lvl\nchapter: Two\neasy2.lvl\ntrap.lvl\n", 1, "trap.lvl: RANDOM SWIPES CLEAR IT IN 25 %"},
      {"easy.lvl\neasy2.lvl\ntrap.lvl\n", 0, ""},  // a folder without chapters: no chapter rules
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    TempFolder dir;
    write(dir.path() + "/order.txt", c.order);
    write(dir.path() + "/trap.lvl", level("Trap", kTrap));
    // Four dead ends of fourteen states, and 11 % of random tries clear it.
    write(dir.path() + "/trap2.lvl",
          level("Trap two", "########\n#...##R#\n##r.#..#\n#.....##\n#.#...##\n#.#....#\n########\n", 5));
    write(dir.path() + "/easy.lvl", easy);
    write(dir.path() + "/easy2.lvl", level("Easy two", "######\n#R.r.#\n#.####\n######\n", 1));
    CheckRun r = check(dir.path(), true);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    if (std::string(c.order).rfind("chapter: One", 0) == 0) {
      EXPECT_NE(r.out.find("| | **One** |"), std::string::npos) << r.out;
    }
  }
}

TEST(CheckTest, RefusesAPackWithOnePuzzleTwiceAndNamesBothFiles) {
  TempFolder dir;
  // The same trap, mirrored left to right and drawn in blue.
  write(dir.path() + "/order.txt", "trap.lvl\nother.lvl\nmirror.lvl\n");
  write(dir.path() + "/trap.lvl", level("Trap", kTrap));
  write(dir.path() + "/other.lvl", level("Other", kOther, 1));
  write(dir.path() + "/mirror.lvl", level("Mirror", "######\n#..b.#\n###.##\n#...B#\n######\n"));
  CheckRun r = check(dir.path(), false);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("0 failing, 1 twin,"), std::string::npos) << "every level is sound on its own: " << r.out;
  EXPECT_NE(r.err.find("mirror.lvl: the same puzzle as "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("trap.lvl"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("other.lvl"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tomeli
