// The board as text: every kind of piece has a character of its own that no palette letter
// can take, so a door never reads as an orange target, and the legend names what a level has.
#include "scenes/board_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "play/session.h"
#include "scenes/level_text.h"

namespace tomeli {
namespace {

// An orange block and target beside a door pair, every device, the cube and a gap.
const char* kLevel =
    "title: Every piece\npar: 1\nbase: #202020\nconnector: #808080\ncolor o: #ff8800\ncolor r: #ff0000\n"
    "legend:\n  1 = rotator cw\n  2 = arm 1\n  3 = door a\n  4 = changer r\n  5 = path o\n"
    "  6 = obstacle drop 4 -> 5\n  7 = cube\n"
    "grid:\n"
    "-6######\n"
    "#o.3..O#\n"
    "#.21.4.#\n"
    "#r5.3.R#\n"
    "#7.....#\n"
    "########\n";

TEST(BoardText, EveryKindOfPieceHasItsOwnCharacter) {
  std::set<char> seen;
  for (const BoardSymbol& s : kBoardSymbols) {
    EXPECT_FALSE(std::isalpha(static_cast<unsigned char>(s.symbol))) << s.name << " would read as a block or target";
    EXPECT_TRUE(seen.insert(s.symbol).second) << s.name << " shares '" << s.symbol << "'";
  }

  ParseResult parsed = parseLevel(kLevel, "every.lvl");
  ASSERT_TRUE(parsed.level) << (parsed.errors.empty() ? "" : parsed.errors.front().text());
  Session s({*parsed.level});
  s.step();
  EXPECT_EQ(boardText(s.world(), *parsed.level),
            "-#######\n"
            "#o.*..O#\n"
            "#.+@.%.#\n"
            "#r=.*.R#\n"
            "#&.....#\n"
            "########\n");
  EXPECT_EQ(boardLegend(*parsed.level),
            "legend:  # obstacle  - outside  . floor  = colour path  * door  @ rotator  + arm  % changer  & cube"
            "  o r blocks  O R targets\n");
}

}  // namespace
}  // namespace tomeli
