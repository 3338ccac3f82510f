/*
 * Checks how level files and the play order turn from text into data, and how bad input is
 * reported. Texts are built in memory, often by appending to withHeader, and passed to parseLevel
 * or parseLevelOrder. A ParseResult holds either a level or a list of errors with line and column,
 * and the tests look at both sides. Tables of cases share one loop, where SCOPED_TRACE puts the
 * failing case into the message. kExample is read field by field first, then reused with other
 * line endings, cut short and mutated. The last tests go to disk, for the shipped levels and for
 * readTextFile.
 */
#include "scenes/level_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "play/temp_folder.h"
#include "scenes/pack.h"

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace tomeli {
namespace {

// Six header lines every case shares; whatever a case adds starts on line 7.
std::string withHeader(const std::string& rest) {
  // The lengths matter to some bad cases below: the title line is 9 characters with its newline,
  // so substr(9) drops it, and replace(9, 7, "") then cuts out the 7 characters of the par line.
  // Changing either line means changing those numbers.
  return "title: T\n"
         "par: 1\n"
         "base: #000000\n"
         "connector: #ffffff\n"
         "color r: #ff0000\n"
         "color b: #0000ff\n" +
         rest;
}

// Joins the errors one per line, to be streamed into a failure message so that a wrong position
// shows the whole list.
std::string allErrors(const ParseResult& r) {
  std::string out;
  for (const LevelError& e : r.errors) out += e.text() + "\n";
  return out;
}

// Returns a reference into r when there is a level, so r must be a named variable that outlives
// the use of the result. Errors are reported with EXPECT because gtest's ASSERT macros need a
// function returning void.
const LevelDesc& parsedOk(const ParseResult& r) {
  EXPECT_TRUE(r.errors.empty()) << allErrors(r);
  // Static, so the reference stays valid after the return. It lets the caller go on after a failed
  // parse without dereferencing an empty optional.
  static const LevelDesc empty;
  return r.level ? *r.level : empty;
}

// Lists the kinds in stored order, so a comparison checks the order of the pieces as well as their
// presence. A null cell gives an empty list.
std::vector<PieceKind> kinds(const Cell* c) {
  std::vector<PieceKind> out;
  if (c)
    for (const Piece& p : c->pieces) out.push_back(p.kind);
  return out;
}

// The blocks and targets balance: r stands at (1,1) and in symbol 1, matched by R at (4,1) and in
// symbol 1, and b at (1,3) is matched by the B in symbol 3. An edit has to keep that balance, and
// ReadsEveryFieldOfTheExample names the cells by position.
constexpr const char* kExample = R"(# comment lines start with '#' (only outside the grid)
title: First steps
par: 2                      # fewest swipes that clear it
style: slide
hands: right up
base: #2b2d42               # base colour
connector: #8d99ae80
color r: #e63946
color b: #457b9d
set shakeStrength: 0.25
legend:
  1 = r R                   # block r standing on target R
  2 = path r
  3 = path b B
grid:
#######
#r..R.#
#.1.2.#
#b-3..#
#######
)";

// cellAt takes column, then row, both from 0, with row 0 the first line of the grid. So cellAt(4,
// 1) is the R in "#r..R.#".
TEST(LevelText, ReadsEveryFieldOfTheExample) {
  ParseResult r = parseLevel(kExample, "first.lvl");
  const LevelDesc& l = parsedOk(r);
  EXPECT_EQ(l.file, "first.lvl");
  EXPECT_EQ(l.title, "First steps");
  EXPECT_EQ(l.par, 2);
  EXPECT_EQ(l.style, LevelStyle::slide);
  EXPECT_TRUE(l.handRight);
  EXPECT_TRUE(l.handUp);
  EXPECT_FLOAT_EQ(l.base.r, 0x2b / 255.0f);
  EXPECT_FLOAT_EQ(l.base.g, 0x2d / 255.0f);
  EXPECT_FLOAT_EQ(l.base.b, 0x42 / 255.0f);
  // A colour of six digits gets full alpha, while the connector's eight digits carry their own,
  // 0x80.
  EXPECT_FLOAT_EQ(l.base.a, 1.0f);
  EXPECT_FLOAT_EQ(l.connector.a, 0x80 / 255.0f);
  ASSERT_EQ(l.palette.size(), 2u);
  EXPECT_FLOAT_EQ(l.palette.at('r').r, 0xe6 / 255.0f);
  EXPECT_FLOAT_EQ(l.palette.at('b').b, 0x9d / 255.0f);
  // Only settings written in the file appear in the map; the others are absent, not filled in with
  // a default.
  EXPECT_EQ(l.settings, (std::map<std::string, float>{{"shakeStrength", 0.25f}}));
  ASSERT_EQ(l.cols, 7);
  ASSERT_EQ(l.rows, 5);
  ASSERT_EQ(l.cells.size(), 35u);

  using K = PieceKind;
  // '#' gives an obstacle with no floor under it, while a palette letter brings a floor of its
  // own, stored before the block.
  EXPECT_EQ(kinds(l.cellAt(0, 0)), std::vector<K>{K::obstacle});
  EXPECT_EQ(kinds(l.cellAt(1, 1)), (std::vector<K>{K::floor, K::block}));
  EXPECT_EQ(l.cellAt(1, 1)->find(K::block)->color, 'r');
  EXPECT_EQ(kinds(l.cellAt(4, 1)), (std::vector<K>{K::floor, K::target}));
  EXPECT_EQ(l.cellAt(4, 1)->find(K::target)->color, 'r');  // targets carry the lowercase letter
  // The legend entry "1 = r R" names no floor, yet the cell gets one in front, just like a cell
  // written with a plain letter.
  EXPECT_EQ(kinds(l.cellAt(2, 2)), (std::vector<K>{K::floor, K::block, K::target}));
  EXPECT_EQ(l.cellAt(2, 2)->symbol, '1');
  EXPECT_EQ(kinds(l.cellAt(3, 3)), (std::vector<K>{K::floor, K::path, K::target}));
  EXPECT_EQ(l.cellAt(3, 3)->find(K::path)->color, 'b');
  EXPECT_EQ(l.cellAt(3, 3)->find(K::target)->color, 'b');
  EXPECT_EQ(kinds(l.cellAt(3, 1)), std::vector<K>{K::floor});

  // '-' still takes up a cell, so the rows stay 7 wide and the total 35, but it is off the board,
  // has no pieces and counts as closed like an obstacle.
  const Cell* gap = l.cellAt(2, 3);
  EXPECT_FALSE(gap->onBoard);
  EXPECT_TRUE(gap->pieces.empty());
  EXPECT_TRUE(gap->closed());
  EXPECT_TRUE(l.cellAt(0, 0)->closed());
  EXPECT_FALSE(l.cellAt(1, 1)->closed());
  // One column past the right edge and one row above the top: outside the grid cellAt answers
  // null, so a caller looking at neighbours can test for that.
  EXPECT_EQ(l.cellAt(7, 0), nullptr);
  EXPECT_EQ(l.cellAt(0, -1), nullptr);

  // Row 0 is the top of the board: largest z.
  EXPECT_EQ(l.board(*l.cellAt(0, 0)).x, 0);
  // With 5 rows, row 0 maps to z = 5 - 1 - 0 = 4 and row 4 to z = 0, while x is simply the column.
  EXPECT_EQ(l.board(*l.cellAt(0, 0)).z, 4);
  EXPECT_EQ(l.board(*l.cellAt(6, 4)).x, 6);
  EXPECT_EQ(l.board(*l.cellAt(6, 4)).z, 0);
  EXPECT_EQ(l.cellAt(5, 3)->col, 5);
  EXPECT_EQ(l.cellAt(5, 3)->row, 3);
}

// Line endings, tabs, a byte-order mark and a missing final newline change nothing.
TEST(LevelText, EditorHabitsReadTheSame) {
  std::string crlf;
  // Rebuilds the example character by character, since replacing "\n" in place would find the same
  // newline again inside each "\r\n".
  for (char c : std::string(kExample)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string tabs = kExample;
  // Turns each pair of blanks into one tab. The loop ends because a tab never forms part of a new
  // pair; an odd run keeps one blank beside its tabs.
  for (size_t at = tabs.find("  "); at != std::string::npos; at = tabs.find("  ")) tabs.replace(at, 2, "\t");
  // The raw string ends in a newline, so dropping the last character leaves the final grid row
  // unterminated.
  std::string noFinalNewline = std::string(kExample).substr(0, std::string(kExample).size() - 1);
  std::string trailingBlanks = kExample;
  // Blanks after a grid row must not count as cells, or this row would be wider than the 7 of the
  // others. A blank inside a row is an error, as BadFiles shows.
  trailingBlanks.replace(trailingBlanks.find("#r..R.#"), 7, "#r..R.#  \t");
  // Copied out of the result, because the ParseResult is a temporary that is gone after this
  // statement.
  const LevelDesc plain = *parseLevel(kExample, "a.lvl").level;
  for (const std::string& text : {crlf, tabs, "\xEF\xBB\xBF" + std::string(kExample), noFinalNewline,
                                  trailingBlanks, std::string(kExample) + "\n\n# the end\n\n"}) {
    ParseResult r = parseLevel(text, "a.lvl");
    const LevelDesc& l = parsedOk(r);
    EXPECT_EQ(l.title, plain.title);
    EXPECT_EQ(l.cols, plain.cols);
    EXPECT_EQ(l.rows, plain.rows);
    EXPECT_EQ(l.cells.size(), plain.cells.size());
    EXPECT_EQ(l.par, plain.par);
  }
}

// One accepted text. The name goes into the failure trace, and check receives the parsed level to
// test only what the case is about.
struct GoodCase {
  const char* name;
  std::string text;
  std::function<void(const LevelDesc&)> check;
};

TEST(LevelText, GoodFiles) {
  const GoodCase cases[] = {
      {"defaults: slide style, no hands, no settings", withHeader("grid:\nrR\n"),
       [](const LevelDesc& l) {
         EXPECT_EQ(l.style, LevelStyle::slide);
         EXPECT_FALSE(l.handRight || l.handUp);
         EXPECT_TRUE(l.settings.empty());
         // The grid "rR" has no obstacles around it, so a level needs no drawn border to be
         // accepted.
         EXPECT_EQ(l.cols, 2);  // floor up to the grid's edge: the builder closes the border
         EXPECT_EQ(l.rows, 1);
       }},
      {"scale style, hands none, every setting",
       withHeader("style: scale\nhands: none\nset shakeStrength: 0\nset shakeDecay: .01\n"
                  "set punchSize: 0.2\nset cubeTime: 3.\ngrid:\nrR\n"),
       [](const LevelDesc& l) {
         EXPECT_EQ(l.style, LevelStyle::scale);
         EXPECT_FALSE(l.handRight || l.handUp);
         // ".01" and "3." are accepted, so a digit may be missing on either side of the point.
         // Zero is allowed for shakeStrength, while BadFiles shows it refused for shakeDecay.
         EXPECT_EQ(l.settings, (std::map<std::string, float>{{"cubeTime", 3.0f},
                                                             {"punchSize", 0.2f},
                                                             {"shakeDecay", 0.01f},
                                                             {"shakeStrength", 0.0f}}));
       }},
      {"one hand", withHeader("hands: up\ngrid:\nrR\n"),
       [](const LevelDesc& l) {
         EXPECT_FALSE(l.handRight);
         EXPECT_TRUE(l.handUp);
       }},
      {"keys in any order, title keeps inner blanks and '#'",
       "color r: #FF0000\nconnector: #fff00000\npar: 12\nbase: #000000\ntitle: Room #2 of  3  # note\n"
       "grid:\nrR\n",
       [](const LevelDesc& l) {
         // Both '#' in the line follow a blank, but only the second is also followed by one and
         // starts a comment. The blanks before that comment are trimmed, and the two blanks inside
         // "of  3" stay.
         EXPECT_EQ(l.title, "Room #2 of  3");
         EXPECT_EQ(l.par, 12);
         EXPECT_FLOAT_EQ(l.palette.at('r').r, 1.0f);
         // An alpha of 00 is kept as fully transparent and not mistaken for a missing value.
         EXPECT_FLOAT_EQ(l.connector.a, 0.0f);
       }},
      {"a block without a target is fine", withHeader("grid:\nrbR\n"),
       [](const LevelDesc& l) { EXPECT_EQ(l.cols, 3); }},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult r = parseLevel(c.text, "good.lvl");
    // parsedOk reports parse errors first. If there was no level, check runs on the empty one and
    // its failures follow from that.
    c.check(parsedOk(r));
  }
}

// A small board with one piece of every device. The rotator, symbol 2, stands at (2,1), with one
// arm above it at (2,0) and one on its left at (1,1). The door symbol appears twice, as a pair
// needs, and r and R balance.
TEST(LevelText, DevicePieces) {
  ParseResult r = parseLevel(withHeader("legend:\n"
                                        "  1 = door a\n"
                                        "  2 = rotator ccw obstacle\n"
                                        "  3 = arm 2\n"
                                        "  4 = changer b\n"
                                        "  5 = path r\n"
                                        "  6 = drop 4 -> 5\n"
                                        "  7 = cube\n"
                                        "  8 = floor R\n"
                                        "grid:\n"
                                        "1.3...\n"
                                        "r32.1.\n"
                                        "4.5678\n"),
                             "devices.lvl");
  const LevelDesc& l = parsedOk(r);
  // 3 rows of 6 columns. This is an ASSERT because the lines below look up cells by position and
  // dereference what they find.
  ASSERT_EQ(l.cells.size(), 18u);
  using K = PieceKind;
  EXPECT_EQ(l.cellAt(0, 0)->find(K::door)->name, "a");
  EXPECT_EQ(l.cellAt(4, 1)->find(K::door)->name, "a");
  const Cell* hub = l.cellAt(2, 1);
  // The entry reads "rotator ccw obstacle", yet the obstacle comes first, so the order of words in
  // a legend entry does not decide the order of pieces.
  EXPECT_EQ(kinds(hub), (std::vector<K>{K::obstacle, K::rotator}));  // obstacle moved first
  EXPECT_FALSE(hub->find(K::rotator)->clockwise);
  // Both arms come from one legend entry but sit in different cells. Each must have found the same
  // hub next to it, which is why refCol and refRow are 2 and 1 for both.
  for (auto [col, row] : {std::pair{2, 0}, std::pair{1, 1}}) {
    const Piece* arm = l.cellAt(col, row)->find(K::arm);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->ref, '2');
    EXPECT_EQ(arm->refCol, 2);
    EXPECT_EQ(arm->refRow, 1);
  }
  EXPECT_EQ(l.cellAt(0, 2)->find(K::changer)->color, 'b');
  const Piece* drop = l.cellAt(3, 2)->find(K::drop);
  // In "drop 4 -> 5" ref is the symbol before the arrow, the changer, and ref2 the one after it,
  // the path.
  EXPECT_EQ(drop->ref, '4');
  EXPECT_EQ(drop->ref2, '5');
  EXPECT_EQ(kinds(l.cellAt(4, 2)), (std::vector<K>{K::floor, K::cube}));
  EXPECT_EQ(kinds(l.cellAt(5, 2)), (std::vector<K>{K::floor, K::target}));  // "floor R": one floor
}

// One refused text with the place of its first error, counted from 1, and a part of the message.
// The play order tests use it too.
struct BadCase {
  std::string text;
  int line, col;
  const char* fragment;
};

// The first error of each file: where it is and what it says.
TEST(LevelText, BadFiles) {
  const std::string g = "grid:\nrR\n";  // line 7 and 8 after withHeader
  // Columns count characters from 1, indentation included: in "  1 = r b" the symbol is at 3, '='
  // at 5, r at 7 and the surplus b at 9. Lines add up the same way: two legend lines after the
  // header are 7 and 8, then g fills 9 and 10, so further grid rows start at 11. Errors about what
  // an arm or door has around it point at the grid cell, while those about a drop's changer or
  // path point at the argument in the legend. The arm with a rotator only diagonally beside it
  // counts as having none.
  const BadCase cases[] = {
      {withHeader("grid:\n#r.?R#\n"), 8, 4, "unknown grid character '?' (expected '#', '.', '-', a palette letter or a legend symbol)"},
      {withHeader("grid:\n#r.R#\n#.\x01.#\n"), 9, 3, "unknown grid character '\\x01'"},
      {withHeader("grid:\n#r.R#\n#..#\n"), 9, 5, "row has 4 cells, expected 5"},
      {withHeader("grid:\n#r.R#\n#...#..\n"), 9, 6, "row has 7 cells, expected 5"},
      {withHeader("grid:\n#r. R#\n"), 8, 4, "blank in a grid row"},
      {withHeader("grid:\n\n\n"), 7, 1, "empty grid"},
      {withHeader("grid:\nrR...................\n"), 8, 21, "grid is 21 columns wide (at most 20"},
      {withHeader("grid:\nrR\n" + [] { std::string s; for (int i = 0; i < 20; ++i) s += "..\n"; return s; }()),
       28, 1, "grid is 21 rows high"},
      {withHeader("grid:\nrR\n\nrR\n"), 10, 1, "grid row after a blank line"},
      {withHeader("grid:\nrR\n\n# fine\ntitle: X\n"), 11, 1, "text after the grid"},
      {withHeader("grid:\nrG\n"), 8, 2, "unknown grid character 'G': no palette colour 'g' for this target (expected a line 'color g: #rrggbb')"},
      {withHeader("grid:\ngR\n"), 8, 1, "unknown grid character 'g': no palette colour 'g' (expected"},
      {withHeader("grid:\nr5R\n"), 8, 2, "unknown grid character '5'"},
      {withHeader("par: 3\n" + g), 7, 1, "duplicate key 'par' (first on line 2)"},
      {withHeader("color r: #00ff00\n" + g), 7, 1, "duplicate key 'color r' (first on line 5)"},
      {withHeader("speed: 3\n" + g), 7, 1, "unknown key 'speed' (expected title, par"},
      {withHeader("title X: 3\n" + g), 7, 1, "unknown key 'title X' (expected 'title:')"},
      {withHeader("just words\n" + g), 7, 1, "expected 'key: value'"},
      {withHeader("color R: #00ff00\n" + g), 7, 7, "bad palette letter 'R'"},
      {withHeader("color: #00ff00\n" + g), 7, 1, "'color' needs a palette letter"},
      {withHeader("color g: #00ff0\n" + g), 7, 10, "bad color '#00ff0' (expected a colour #rrggbb or #rrggbbaa)"},
      {withHeader("color g: #00gg00\n" + g), 7, 10, "bad color '#00gg00'"},
      {withHeader("color g: 00ff00\n" + g), 7, 10, "bad color '00ff00'"},
      {withHeader("style: wobble\n" + g), 7, 8, "bad style 'wobble' (expected slide or scale)"},
      {withHeader("hands: right left\n" + g), 7, 14, "bad hand 'left'"},
      {withHeader("hands: up up\n" + g), 7, 11, "hand 'up' given twice"},
      {withHeader("hands: none up\n" + g), 7, 8, "bad hand 'none'"},
      {withHeader("set speed: 3\n" + g), 7, 5, "unknown setting 'speed' (expected one of shakeStrength, shakeDecay"},
      {withHeader("set shakeDecay: 0\n" + g), 7, 17, "shakeDecay '0' is out of range (expected above 0 up to 1)"},
      {withHeader("set punchSize: -0.5\n" + g), 7, 16, "out of range (expected from 0 up to 1)"},
      {withHeader("set punchSize: 1e-3\n" + g), 7, 16, "punchSize '1e-3' is not a number"},
      {withHeader("legend: 1 = r\n" + g), 7, 9, "'legend:' takes no value"},
      {withHeader("grid: big\nrR\n"), 7, 7, "'grid:' takes no value"},
      {withHeader("1 = r R\n" + g), 7, 1, "legend entry outside the 'legend:' section"},
      {withHeader("legend:\n 1 = r R\ntitle2: x\n 2 = r\n" + g), 9, 1, "unknown key 'title2'"},
      {withHeader("legend:\n  1 = r b\n" + g), 8, 9, "a cell holds at most one block or cube"},
      {withHeader("legend:\n  1 = r cube\n" + g), 8, 9, "a cell holds at most one block or cube"},
      {withHeader("legend:\n  1 = R R\n" + g), 8, 9, "a cell holds at most one target"},
      {withHeader("legend:\n  1 = floor obstacle\n" + g), 8, 13, "a cell is floor or obstacle, not both"},
      {withHeader("legend:\n  1 = obstacle r\n" + g), 8, 16, "only a rotator or a drop can share a cell with an obstacle"},
      {withHeader("legend:\n  1 = path r obstacle\n" + g), 8, 14, "only a rotator or a drop"},
      {withHeader("legend:\n  1 = r path r\n" + g), 8, 9, "a path cannot share a cell with a block or a door"},
      {withHeader("legend:\n  1 = path r door a\n" + g), 8, 14, "a path cannot share a cell with a block or a door"},
      {withHeader("legend:\n  1 = rotator cw door a\n" + g), 8, 18, "only an obstacle or a drop can share a cell with a rotator"},
      {withHeader("legend:\n  1 = door a rotator cw\n" + g), 8, 14, "only an obstacle or a drop can share a cell with a rotator"},
      {withHeader("legend:\n  a = r\n" + g), 8, 3, "legend symbol 'a' is a letter"},
      {withHeader("legend:\n  . = r\n" + g), 8, 3, "legend symbol '.' is already a grid character"},
      {withHeader("legend:\n  - = r\n" + g), 8, 3, "legend symbol '-' is already a grid character"},
      {withHeader("legend:\n  # = r\n" + g), 8, 3, "'#' is the obstacle and cannot be a legend symbol"},
      {withHeader("legend:\n  1 = r\n  1 = R\n" + g), 9, 3, "legend symbol '1' defined twice (first on line 8)"},
      {withHeader("legend:\n  1 =\n" + g), 8, 6, "empty legend entry"},
      {withHeader("legend:\n  1 = g wall\n" + g), 8, 9, "unknown piece 'wall'"},  // and nothing about 'g'
      {withHeader("legend:\n  1 = r wall\n" + g), 8, 9, "unknown piece 'wall' (expected a palette letter, floor, obstacle, path <letter>"},
      {withHeader("legend:\n  1 = path\n" + g), 8, 7, "'path' is missing its argument (expected path <letter>)"},
      {withHeader("legend:\n  1 = path R\n" + g), 8, 12, "bad argument 'R' to 'path' (expected path <letter>)"},
      {withHeader("legend:\n  1 = path g\n" + g), 8, 12, "palette letter 'g' is not defined"},
      {withHeader("legend:\n  1 = G\n" + g), 8, 7, "palette letter 'g' is not defined"},
      {withHeader("legend:\n  1 = rotator left\n" + g), 8, 15, "bad argument 'left' to 'rotator' (expected rotator cw|ccw)"},
      {withHeader("legend:\n  1 = door a-b\n" + g), 8, 12, "bad argument 'a-b' to 'door'"},
      {withHeader("legend:\n  1 = drop 2 => 3\n" + g), 8, 14, "bad argument '=>' to 'drop' (expected drop <changer symbol> -> <path symbol>)"},
      {withHeader("legend:\n  1 = drop 2 ->\n" + g), 8, 7, "'drop' is missing its arguments"},
      {withHeader("legend:\n  1 = arm 2\n" + g), 8, 11, "'2' is not a legend symbol (expected the symbol of a rotator)"},
      {withHeader("legend:\n  1 = arm 2\n  2 = path r\n" + g), 8, 11, "legend symbol '2' holds no rotator"},
      {withHeader("legend:\n  1 = drop 2 -> 2\n  2 = changer r\n" + g), 8, 17, "legend symbol '2' holds no path"},
      // Whole-level checks: reached once everything else is clean.
      {withHeader("grid:\nrb\n"), 7, 1, "no targets"},
      {withHeader("grid:\nrRB\n"), 8, 3, "1 target of colour 'b' but 0 blocks"},
      {withHeader("grid:\nRrR\n"), 8, 3, "2 targets of colour 'r' but 1 block"},
      {withHeader("legend:\n  1 = door a\n" + g + "1.\n"), 11, 1, "door 'a' has no partner"},
      {withHeader("legend:\n  1 = door a\n" + g + "11\n1.\n"), 12, 1, "door 'a' is on a third cell (expected exactly two; the pair is at 11:1 and 11:2)"},
      {withHeader("legend:\n  1 = arm 2\n  2 = rotator cw\n" + g + "1.\n.2\n"), 12, 1, "arm has no rotator '2' next to it"},
      {withHeader("legend:\n  1 = arm 2\n  2 = rotator cw\n" + g + "21\n.2\n"), 12, 2, "arm is next to 2 rotators '2'"},
      {withHeader("legend:\n  1 = drop 2 -> 3\n  2 = changer r\n  3 = path b\n" + g + "1.\n"), 8, 12, "changer '2' is on 0 grid cells (expected exactly one"},
      {withHeader("legend:\n  1 = drop 2 -> 3\n  2 = changer r\n  3 = path b\n" + g + "12\n2.\n"), 8, 12, "changer '2' is on 2 grid cells"},
      {withHeader("legend:\n  1 = drop 2 -> 3\n  2 = changer r\n  3 = path b\n" + g + "12\n"), 8, 17, "path '3' is on 0 grid cells (expected at least one)"},
      // Missing keys are reported at the top of the file.
      {"par: 1\nbase: #000000\nconnector: #ffffff\ncolor r: #ff0000\n" + g, 1, 1, "missing 'title:'"},
      {"title: T\nbase: #000000\nconnector: #ffffff\ncolor r: #ff0000\n" + g, 1, 1, "missing 'par:'"},
      {"title: T\npar: 1\nconnector: #ffffff\ncolor r: #ff0000\n" + g, 1, 1, "missing 'base:'"},
      {"title: T\npar: 1\nbase: #000000\ncolor r: #ff0000\n" + g, 1, 1, "missing 'connector:'"},
      {"title: T\npar: 1\nbase: #000000\nconnector: #ffffff\ngrid:\n..\n", 1, 1, "missing palette"},
      {withHeader("# no grid\n"), 1, 1, "missing 'grid:' section"},
      {"", 1, 1, "empty level file"},
      {"\n  \n# only comments\r\n", 1, 1, "empty level file"},
      {"title:\n" + withHeader(g).substr(9), 1, 7, "empty title"},
      {"title: # only a comment\n" + withHeader(g).substr(9), 1, 8, "empty title"},
      {"title: a\x02z\n" + withHeader(g).substr(9), 1, 8, "bad title 'a\\x02z' (expected printable text)"},
      {withHeader("par: 0\n" + g).replace(9, 7, ""), 6, 6, "bad par '0' (expected the fewest swipes"},
      {withHeader("par: two\n" + g).replace(9, 7, ""), 6, 6, "bad par 'two'"},
  };
  // Only the first error is compared, so a case may produce more; allErrors prints them all when
  // the place is wrong.
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    ParseResult r = parseLevel(c.text, "bad.lvl");
    EXPECT_FALSE(r.level.has_value());
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(r.errors.empty());
    const LevelError& e = r.errors.front();
    EXPECT_EQ(e.file, "bad.lvl");
    EXPECT_EQ(e.line, c.line) << allErrors(r);
    EXPECT_EQ(e.col, c.col) << allErrors(r);
    // A search for a part of the message, so a case can leave off the tail, such as the long list
    // of known settings.
    EXPECT_NE(e.message.find(c.fragment), std::string::npos) << allErrors(r);
  }
}

// The full text is compared here, unlike in BadFiles. A stray '?' and a letter without a palette
// colour get different advice, and the second row is still read after the first one failed.
TEST(LevelText, ErrorTextNamesFileLineAndColumn) {
  ParseResult r = parseLevel(withHeader("grid:\n#r.?R#\n#.x.R#\n"), "first.lvl");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].text(),
            "first.lvl:8:4: unknown grid character '?' (expected '#', '.', '-', a palette letter or a legend symbol)");
  EXPECT_EQ(r.errors[1].text(),
            "first.lvl:9:3: unknown grid character 'x': no palette colour 'x' (expected a line 'color x: #rrggbb')");
}

// The errors in order: title missing (1:1), par 0 (1:6), a base colour of five digits (2:7),
// unknown letter q (6:12), '?' in the grid (8:3) and a last row of 4 cells instead of 5 (9:5). The
// missing title sorts to the top. Symbol 1 in that last row adds no error of its own, although its
// legend entry is bad.
TEST(LevelText, CollectsEveryErrorInFileOrder) {
  ParseResult r = parseLevel("par: 0\n"
                             "base: #00000\n"
                             "connector: #ffffff\n"
                             "color r: #ff0000\n"
                             "legend:\n"
                             "  1 = path q\n"
                             "grid:\n"
                             "#r?R#\n"
                             "#1..\n",
                             "many.lvl");
  std::vector<std::pair<int, int>> at;
  for (const LevelError& e : r.errors) at.push_back({e.line, e.col});
  EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{1, 1}, {1, 6}, {2, 7}, {6, 12}, {8, 3}, {9, 5}}))
      << allErrors(r);
}

// Two hundred lines with one error each give kMaxLevelErrors entries plus a closing one saying
// there are too many.
TEST(LevelText, StopsListingAfterTheLimit) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "nonsense line\n";
  ParseResult r = parseLevel(text, "junk.lvl");
  ASSERT_EQ(r.errors.size(), static_cast<size_t>(kMaxLevelErrors) + 1);
  EXPECT_EQ(r.errors[kMaxLevelErrors - 1].line, kMaxLevelErrors);
  EXPECT_EQ(r.errors.back().line, kMaxLevelErrors + 1);
  EXPECT_NE(r.errors.back().message.find("too many errors"), std::string::npos);
}

// Every error must point into the file and say something; a level comes only without errors.
void expectSane(const ParseResult& r, const std::string& text) {
  // The two sides must differ: a level with errors fails, and so does a result with neither.
  EXPECT_NE(r.level.has_value(), !r.errors.empty());
  EXPECT_LE(r.errors.size(), static_cast<size_t>(kMaxLevelErrors) + 1);
  // A text without a newline has one line. A final newline opens one more, empty line, which an
  // error may still point at.
  int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  for (const LevelError& e : r.errors) {
    EXPECT_GE(e.line, 1);
    EXPECT_LE(e.line, lines);
    EXPECT_GE(e.col, 1);
    EXPECT_FALSE(e.message.empty());
    // Only printable ASCII may reach a message. Bytes from 0x80 up fail whether char is signed
    // (below ' ') or unsigned (above 126), so the parser has to write odd bytes as escapes like
    // "\x01".
    for (char c : e.message) EXPECT_TRUE(c >= ' ' && c < 127) << "raw byte in: " << e.text();
  }
}

TEST(LevelText, SurvivesJunkTruncationsAndMutations) {
  const std::string good = kExample;
  // Cuts the example at every length, from the empty text up to and including the whole, so the
  // input ends in the middle of keys, colours, legend entries and rows.
  for (size_t n = 0; n <= good.size(); ++n) expectSane(parseLevel(good.substr(0, n), "cut.lvl"), good.substr(0, n));

  // A fixed seed: mt19937 gives the same numbers everywhere, so a failing text comes up again in
  // the next run.
  std::mt19937 rng(20240611);
  // Characters the format itself uses, so that mutated texts get further into the parser than
  // random bytes would.
  const std::string alphabet = "#.-rRbB123=: \t\r\nabcxyz>-pathdoorarm";
  // The remainder of i picks the kind of input, 1000 texts of each.
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    if (i % 3 == 0) {  // random bytes
      // 0 to 399 bytes, of any value, including zero bytes and ones outside ASCII.
      text.resize(rng() % 400);
      for (char& c : text) c = static_cast<char>(rng() & 0xff);
    } else if (i % 3 == 1) {  // the example with a few bytes changed
      text = good;
      // One to four changes; two of them may hit the same place.
      for (int k = 0, n = 1 + static_cast<int>(rng() % 4); k < n; ++k)
        text[rng() % text.size()] = alphabet[rng() % alphabet.size()];
    } else {  // words of the format shuffled together
      // Draws up to 199 single characters from the alphabet, newlines among them.
      for (int k = 0, n = static_cast<int>(rng() % 200); k < n; ++k) text += alphabet[rng() % alphabet.size()];
    }
    expectSane(parseLevel(text, "fuzz.lvl"), text);
  }
}

TEST(LevelText, VeryLongLinesAndHugeGrids) {
  // About a million cells, none with a palette colour, in one row. The error list must stay within
  // its limit all the same.
  std::string longRow(1 << 20, 'x');
  ParseResult r = parseLevel(withHeader("grid:\n" + longRow + "\n"), "long.lvl");
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors.front().line, 8);
  expectSane(r, withHeader("grid:\n" + longRow + "\n"));

  std::string tall = withHeader("grid:\nrR\n");
  // Together with the row "rR" that makes 100001 rows.
  for (int i = 0; i < 100000; ++i) tall += "..\n";
  r = parseLevel(tall, "tall.lvl");
  // A grid that is too high gives a single error, not one for each extra row.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].message.find("100001 rows high"), std::string::npos);

  std::string longTitle = "title: " + std::string(100000, 'T') + "\n";
  // substr(9) removes the header's own title line, which would otherwise be a duplicate key.
  r = parseLevel(longTitle + withHeader("grid:\nrR\n").substr(9), "title.lvl");
  ASSERT_TRUE(r.level.has_value()) << allErrors(r);
  EXPECT_EQ(r.level->title.size(), 100000u);
}

TEST(LevelOrderText, ReadsNamesInOrder) {
  // Covers a comment line, a "\r\n" ending, a blank line, indentation, a trailing comment and a
  // last name without a newline, all in one text.
  LevelOrder o = parseLevelOrder("# play order\r\nfirst.lvl\n\n  pack.lvl   # two blocks\npaths.lvl", "order.txt");
  EXPECT_TRUE(o.errors.empty());
  EXPECT_EQ(o.files, (std::vector<std::string>{"first.lvl", "pack.lvl", "paths.lvl"}));
}

TEST(LevelOrderText, ChaptersOpenAtTheNextLevel) {
  LevelOrder o = parseLevelOrder("chapter: First slides\na.lvl\nb.lvl\n\nchapter:   Doors #2   # note\nc.lvl\n", "order.txt");
  ASSERT_TRUE(o.errors.empty()) << o.errors[0].text();
  ASSERT_EQ(o.chapters.size(), 2u);
  EXPECT_EQ(o.chapters[0].title, "First slides");
  EXPECT_EQ(o.chapters[0].first, 0u);
  EXPECT_EQ(o.chapters[1].title, "Doors #2");
  // first is an index into files: a.lvl and b.lvl are 0 and 1, so the second chapter opens at 2,
  // with c.lvl.
  EXPECT_EQ(o.chapters[1].first, 2u);
  // Chapters are optional, but once there is one, no level may stand before it, as the last case
  // of BadNames shows.
  EXPECT_TRUE(parseLevelOrder("a.lvl\n", "order.txt").chapters.empty());
}

TEST(LevelOrderText, BadNames) {
  const BadCase cases[] = {
      {"a.lvl\nb.lvl\na.lvl\n", 3, 1, "'a.lvl' is listed twice (first on line 1)"},
      {"a.lvl\nnotes.txt\n", 2, 1, "bad file name 'notes.txt' (expected a name ending in '.lvl')"},
      {"my level.lvl\n", 1, 4, "one file name per line"},
      {"levels/a.lvl\n", 1, 1, "bad file name 'levels/a.lvl' (expected letters, digits"},
      {"  .lvl\n", 1, 3, "blank name"},
      {"# nothing yet\n\n", 1, 1, "no levels listed"},
      {"", 1, 1, "no levels listed"},
      {"chapter:\na.lvl\n", 1, 1, "chapter without a title"},
      {"chapter: A\nchapter: B\na.lvl\n", 2, 1, "chapter with no level (the chapter on line 1 lists none)"},
      {"chapter: A\na.lvl\nchapter: B\n", 3, 1, "chapter with no level after it"},
      {"a.lvl\nchapter: B\nb.lvl\n", 1, 1, "levels before the first chapter"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    LevelOrder o = parseLevelOrder(c.text, "order.txt");
    ASSERT_FALSE(o.errors.empty());
    EXPECT_EQ(o.errors[0].line, c.line);
    EXPECT_EQ(o.errors[0].col, c.col);
    EXPECT_NE(o.errors[0].message.find(c.fragment), std::string::npos) << o.errors[0].text();
  }
}

// Reads a file from the source tree named by the build's TOMELI_SOURCE_DIR. Binary mode keeps line
// endings as stored. A file that cannot be opened gives an empty string, not an error, so the
// caller has to notice it.
std::string readContent(const std::string& name) {
  std::ifstream in(std::string(TOMELI_SOURCE_DIR) + "/content/levels/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped levels, in the order the game plays them.
TEST(LevelContent, ShippedLevelsParse) {
  LevelOrder order = parseLevelOrder(readContent("order.txt"), "order.txt");
  // A missing order.txt ends here too: it reads as empty text, which parseLevelOrder refuses with
  // "no levels listed".
  ASSERT_TRUE(order.errors.empty()) << order.errors[0].text();
  ASSERT_GE(order.files.size(), 3u);
  EXPECT_EQ(order.files[0], "first.lvl");
  for (const std::string& name : order.files) {
    SCOPED_TRACE(name);
    std::string text = readContent(name);
    // Tells a listed file that is missing or empty apart from one that fails to parse.
    ASSERT_FALSE(text.empty());
    ParseResult r = parseLevel(text, name);
    EXPECT_GE(parsedOk(r).par, 1);  // the solver checks each par against the optimum
  }
  // From here on the checks depend on the content itself: editing the hands of first.lvl or the
  // path at column 4, row 1 of paths.lvl means updating them.
  const LevelDesc first = *parseLevel(readContent("first.lvl"), "first.lvl").level;
  EXPECT_TRUE(first.handRight && first.handUp);
  const LevelDesc paths = *parseLevel(readContent("paths.lvl"), "paths.lvl").level;
  EXPECT_EQ(paths.cellAt(4, 1)->find(PieceKind::path)->color, 'r');
}

}  // namespace
}  // namespace tomeli

namespace tomeli {
namespace {

// Level files, orders and scripts all come through readTextFile: what is not a regular
// file is refused at once, never waited on, and the message says what it is.
TEST(TextFiles, OnlyRegularFilesAreReadAndTheRestAreNamed) {
  TempFolder folder("tomeli-text");
  const std::string dir = folder.path();
  { std::ofstream(dir + "/ok.lvl") << "grid:\n"; }
  // Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does
  // here, so a reader that waited would hang the test.
  ASSERT_EQ(::mkfifo((dir + "/fifo.lvl").c_str(), 0600), 0);
  // Has the .lvl ending like the real files, so the name alone cannot give it away as a folder.
  std::filesystem::create_directory(dir + "/folder.lvl");
  { std::ofstream(dir + "/big.lvl") << std::string(2000, 'x'); }
  const struct {
    const char* name;
    const char* error;  // empty: read
  } cases[] = {
      {"ok.lvl", ""},
      {"fifo.lvl", "fifo.lvl: cannot read: is a FIFO, not a regular file"},
      {"folder.lvl", "folder.lvl: cannot read: is a folder, not a regular file"},
      {"missing.lvl", "missing.lvl: no such file"},
      {"big.lvl", "big.lvl: larger than 1 KiB"},
      {"/dev/null", "/dev/null: cannot read: is a character device, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // Absolute names are used as they are, which lets /dev/null share the table with files in the
    // temporary folder.
    const std::string path = c.name[0] == '/' ? c.name : dir + "/" + c.name;
    // The limit is 1024 bytes, the "1 KiB" of the message; big.lvl has 2000.
    const auto text = readTextFile(path, 1024, error);
    EXPECT_EQ(text.has_value(), c.error[0] == '\0');
    if (!text) {
      // Compares only the end of the message, because it may start with the path of the temporary
      // folder, which the table cannot know.
      EXPECT_EQ(error.substr(error.size() - std::strlen(c.error)), c.error) << error;
    } else {
      EXPECT_EQ(*text, "grid:\n");
    }
  }
}

}  // namespace
}  // namespace tomeli
