// The scene drawn into terminal cells: the board seen from above, two characters a cell
// across and one down, and the user-interface controls laid out from their rectangles on
// the 540x960 portrait screen (pixels, y up) onto the terminal, with a status line.
#pragma once
#include <string>
#include <vector>

#include "app/terminal/screen.h"
#include "platform/math.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace tomeli::term {

struct CellRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(int cx, int cy) const { return cx >= x && cy >= y && cx < x + w && cy < y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
};

// The controls need this much room; smaller terminals get a message instead.
inline constexpr int kMinScreenCols = 40, kMinScreenRows = 12;

// Where the screen of controls and the board go on a terminal.
struct Layout {
  enum class Mode {
    overlay,   // the board lies under the screen, between its top bar and its bottom text
    beside,    // the board on the left, the screen on the right
    tooSmall,  // neither fits: a message says what is needed
  };
  Mode mode = Mode::tooSmall;
  int cols = 0, rows = 0;
  CellRect screen;                 // the 540x960 screen
  CellRect board;                  // the board's own cells
  CellRect legend;                 // the free rows under the board, for its legend; may be empty
  int statusRow = -1;              // the last row
  int needCols = 0, needRows = 0;  // the smallest terminal that shows this board

  // Screen pixels to fractional cells, and a cell position back to pixels.
  double colOf(float px) const;
  double rowOf(float py) const;
  pf::Vec2 toPixels(double col, double row) const;
};

// `boardCols` x `boardRows` characters of board on a `cols` x `rows` terminal.
Layout computeLayout(int cols, int rows, int boardCols, int boardRows);

// The board's extent in whole world units (cells) of the x-z plane.
struct BoardGeometry {
  bool valid = false;
  int minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  int scale = 1;  // a world unit is 2 x scale characters across and scale rows down
  int cols() const { return valid ? (maxX - minX + 1) * 2 * scale : 0; }
  int rows() const { return valid ? (maxZ - minZ + 1) * scale : 0; }
};
// The largest scale, up to 3, at which the board fits the terminal as it does at scale 1.

// The extent of a level (its floor, obstacles and tutorial hands) or of the intro's title.
BoardGeometry boardGeometry(const pf::GameObject& root);
// Draws what lies under `root` seen from above into `at` (its size is the geometry's).
void drawBoard(CellBuffer& out, const pf::GameObject& root, const BoardGeometry& g, CellRect at);
// The kinds of piece under `root`, each as the characters it is drawn with and its name
// ("[] target"), in a fixed order; none for the intro's title.
std::vector<std::string> boardLegend(const pf::GameObject& root);

// A button as drawn, for clicks and for Tab.
struct ButtonSpot {
  pf::Ref<pf::Button> button;
  CellRect cells;
  pf::Vec2 centre;         // screen pixels: a tap on it lands here
  bool reachable = false;  // on top at its centre and interactable: a Tab stop
};

struct ViewOptions {
  const pf::Button* focus = nullptr;
  std::string statusLeft, statusRight;
};

struct ViewFrame {
  Layout layout;
  std::vector<ButtonSpot> buttons;  // in drawing order; the last one at a point is on top
  pf::Vec2 boardCentre{270, 480};   // screen pixels where a swipe starts
  double boardCentreCol = 0, boardCentreRow = 0;
  // Screen pixels for one board cell, so that drags measure in cells.
  float pixelsPerCell = 40;

  // The reachable button drawn at a cell, if any.
  const ButtonSpot* buttonAt(int col, int row) const;
  // Tab stops in reading order: top to bottom, then left to right.
  std::vector<const ButtonSpot*> tabStops() const;
};

// The level on the board (the level loader's current level), else the intro's title.
const pf::GameObject* sceneRoot(pf::World& world);

// Draws the whole terminal: background, board, controls, status line.
ViewFrame drawScene(pf::World& world, CellBuffer& out, const ViewOptions& options);

// Colour conversions shared by the painters.
Rgb toRgb(pf::Color c);

}  // namespace tomeli::term
