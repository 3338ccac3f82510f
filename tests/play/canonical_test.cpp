// One canonical form for a board, its seven other symmetries and its recolourings; another
// for a board that plays differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "play/canonical.h"
#include "scenes/level_text.h"

namespace tomeli {
namespace {

using Grid = std::vector<std::string>;

// The legend's changer and path are blue; `recoloured` makes them red, to go with swapColours.
LevelDesc level(const Grid& grid, bool rotatorClockwise, bool recoloured = false) {
  const std::string door = recoloured ? "other_name" : "a", c = recoloured ? "r" : "b";
  std::string text =
      "title: T\npar: 1\nbase: #101010\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\nlegend:\n"
      "  1 = rotator " + std::string(rotatorClockwise ? "cw" : "ccw") + "\n  2 = arm 1\n  3 = door " + door +
      "\n  4 = changer " + c + "\n  5 = path " + c + " drop 4 -> 5\ngrid:\n";
  for (auto& row : grid) text += row + "\n";
  ParseResult r = parseLevel(text, "canonical.lvl");
  for (auto& e : r.errors) ADD_FAILURE() << e.text();
  return r.level ? *r.level : LevelDesc{};
}

Grid transpose(const Grid& g) {
  Grid out(g[0].size(), std::string(g.size(), ' '));
  for (size_t r = 0; r < g.size(); ++r)
    for (size_t c = 0; c < g[r].size(); ++c) out[c][r] = g[r][c];
  return out;
}
Grid flipX(Grid g) {
  for (auto& row : g) std::reverse(row.begin(), row.end());
  return g;
}
Grid flipY(Grid g) {
  std::reverse(g.begin(), g.end());
  return g;
}
Grid swapColours(Grid g) {
  for (auto& row : g)
    for (char& ch : row) {
      const char swapped[] = {'r', 'b', 'b', 'r', 'R', 'B', 'B', 'R'};
      for (int k = 0; k < 8; k += 2)
        if (ch == swapped[k]) {
          ch = swapped[k + 1];
          break;
        }
    }
  return g;
}

// Not symmetric in any way, with every kind of piece that a symmetry must carry along.
const Grid kBoard = {
    "#########",
    "#r..3..B#",
    "#.2.....#",
    "#.12..b.#",
    "#.2..#..#",
    "#3..5.4R#",
    "#########",
    "#########",
};

TEST(CanonicalTest, TheEightSymmetriesAndARecolouringGiveOneForm) {
  const std::string form = canonicalForm(level(kBoard, true));
  for (int t = 0; t < 8; ++t)
    for (bool recolour : {false, true}) {
      Grid g = kBoard;
      if (t & 4) g = transpose(g);
      if (t & 1) g = flipX(g);
      if (t & 2) g = flipY(g);
      if (recolour) g = swapColours(g);
      // An odd number of reflections turns a clockwise hub into a counter-clockwise one.
      const bool mirror = ((t & 1) != 0) ^ ((t & 2) != 0) ^ ((t & 4) != 0);
      SCOPED_TRACE("symmetry " + std::to_string(t) + (recolour ? " recoloured" : ""));
      EXPECT_EQ(canonicalForm(level(g, !mirror, recolour)), form);
    }
}

TEST(CanonicalTest, BoardsThatPlayDifferentlyGiveOtherForms) {
  const std::string form = canonicalForm(level(kBoard, true));
  // The mirror image with the hub still turning clockwise turns the other way from the original.
  EXPECT_NE(canonicalForm(level(flipX(kBoard), true)), form);
  Grid moved = kBoard;
  std::swap(moved[3][6], moved[3][7]);  // the blue block one cell over
  EXPECT_NE(canonicalForm(level(moved, true)), form);
  Grid sameColour = kBoard;
  sameColour[3][6] = 'r';  // two red blocks are not a red and a blue one
  sameColour[1][7] = 'R';
  EXPECT_NE(canonicalForm(level(sameColour, true)), form);
}

TEST(CanonicalTest, ADrawnBorderAndTheBoardsEdgeAreOneEdge) {
  Grid framed = kBoard;
  Grid bare;
  for (size_t r = 1; r + 2 < kBoard.size(); ++r) bare.push_back(kBoard[r].substr(1, kBoard[r].size() - 2));
  EXPECT_EQ(canonicalForm(level(bare, true)), canonicalForm(level(framed, true)));
}

}  // namespace
}  // namespace tomeli
