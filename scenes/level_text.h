// Hand-written level files (content/levels/*.lvl) read into a plain description of the
// board. The builder turns a LevelDesc into scene objects; nothing here knows the engine.
// The format is documented for level designers in content/levels/README.md.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tomeli {

// A slide is measured by a 20-unit ray, so no line of the board may be longer.
inline constexpr int kMaxGridSize = 20;
// Past this many, further errors of a file are counted but not listed.
inline constexpr int kMaxLevelErrors = 50;

struct LevelColor {
  float r = 0, g = 0, b = 0, a = 1;
};

// The board effect played on every swipe; same order as DesignStyle.
enum class LevelStyle { slide, scale };

enum class PieceKind { floor, obstacle, block, target, path, door, rotator, arm, changer, drop, cube };
const char* pieceKindName(PieceKind kind);

struct Piece {
  PieceKind kind = PieceKind::floor;
  char color = 0;                // block, target, path, changer: lowercase palette letter
  std::string name;              // door: the pair's name
  bool clockwise = true;         // rotator
  char ref = 0;                  // arm: its rotator's symbol; drop: its changer's symbol
  char ref2 = 0;                 // drop: the symbol of the path it recolours
  int refCol = -1, refRow = -1;  // arm: the cell of its rotator
};

struct Cell {
  int col = 0, row = 0;
  char symbol = '-';  // the grid character as written
  bool onBoard = false;
  // On the board pieces[0] is always floor or obstacle; off the board there are none.
  std::vector<Piece> pieces;

  const Piece* find(PieceKind kind) const;
  bool has(PieceKind kind) const { return find(kind) != nullptr; }
  // No block ever stands here: an obstacle, or outside the board.
  bool closed() const { return !onBoard || pieces.front().kind == PieceKind::obstacle; }
};

// Board coordinates of a cell: x grows to the right, z upwards, one unit per cell, with
// the bottom-left cell of the grid at the origin.
struct BoardXZ {
  int x = 0, z = 0;
};
inline BoardXZ boardXZ(int col, int row, int rows) { return {col, rows - 1 - row}; }

struct LevelDesc {
  std::string file, title;
  int par = 0;  // fewest swipes that clear the level
  LevelStyle style = LevelStyle::slide;
  bool handRight = false, handUp = false;  // tutorial hands shown
  LevelColor base, connector;
  std::map<char, LevelColor> palette;  // lowercase letter -> colour
  std::map<std::string, float> settings;
  int cols = 0, rows = 0;
  std::vector<Cell> cells;  // row-major; row 0 is the top of the board

  const Cell* cellAt(int col, int row) const;  // none outside the grid
  BoardXZ board(const Cell& cell) const { return boardXZ(cell.col, cell.row, rows); }
};

struct LevelError {
  std::string file;
  int line = 0, col = 0;  // 1-based
  std::string message;
  std::string text() const;  // "file:line:col: message"
};

struct ParseResult {
  std::optional<LevelDesc> level;  // present exactly when there are no errors
  std::vector<LevelError> errors;  // in file order
};

ParseResult parseLevel(std::string_view text, std::string_view fileName);

// The per-level settings a file may give with "set <name>: <number>", and their ranges.
struct LevelSetting {
  const char* name;
  float min, max;
  bool minExcluded;
};
const std::vector<LevelSetting>& levelSettings();

// content/levels/order.txt: one level file name per line, in play order.
// A chapter of the play order: its title and the index in `files` of its first level.
struct Chapter {
  std::string title;
  size_t first = 0;
};

struct LevelOrder {
  std::vector<std::string> files;
  std::vector<Chapter> chapters;  // in order; empty when the list names none
  std::vector<LevelError> errors;
};

LevelOrder parseLevelOrder(std::string_view text, std::string_view fileName);

}  // namespace tomeli
