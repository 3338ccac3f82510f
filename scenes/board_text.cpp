/*
 * Draws a level as rows of characters and writes the legend that explains them. The ground comes
 * from the level description, while arms, cubes and blocks are drawn at their current positions in
 * the world, so the picture follows play. Layers are painted one over another, so the drawing
 * order decides which piece shows where several share a cell. The legend uses the level
 * description alone.
 */
#include "scenes/board_text.h"

#include <cctype>
#include <cmath>
#include <utility>

#include "board/movement.h"
#include "devices/move_cube.h"
#include "devices/rotator.h"
#include "scenes/level_builder.h"

namespace tomeli {

namespace {

// Compares text, not pointers; a name that is not spelled as in kBoardSymbols gives '?'.
char symbolOf(const char* name) {
  for (const BoardSymbol& s : kBoardSymbols)
    if (std::string(s.name) == name) return s.symbol;
  return '?';
}

// The character of a cell at rest, below whatever blocks, arms or cube stand on it.
char groundOf(const Cell& c) {
  // The order of these tests is the priority when a cell holds several things: a target hides any
  // device on the same cell. The cast to unsigned char is needed because toupper is undefined for
  // negative values.
  if (!c.onBoard) return symbolOf("outside");
  if (const Piece* t = c.find(PieceKind::target)) return static_cast<char>(std::toupper(static_cast<unsigned char>(t->color)));
  if (c.has(PieceKind::rotator)) return symbolOf("rotator");
  if (c.has(PieceKind::changer)) return symbolOf("changer");
  if (c.has(PieceKind::door)) return symbolOf("door");
  if (c.has(PieceKind::path)) return symbolOf("colour path");
  return symbolOf(c.closed() ? "obstacle" : "floor");
}

}  // namespace

std::string boardText(const pf::World& world, const LevelDesc& level) {
  // Filled with the "outside" character, so a position that no cell describes reads as off the
  // board.
  std::vector<std::string> rows(static_cast<size_t>(level.rows), std::string(static_cast<size_t>(level.cols), '-'));
  for (const Cell& c : level.cells) rows[static_cast<size_t>(c.row)][static_cast<size_t>(c.col)] = groundOf(c);
  auto put = [&](pf::Vec3 p, char ch) {
    int col = static_cast<int>(std::lround(p.x));
    // Row 0 is the top line but z grows upwards, so the row is flipped: with 5 rows, z = 0 lands
    // in row 4 and z = 4 in row 0. Rounding puts a piece between cells on the nearer one, x = 2.6
    // in column 3.
    int row = level.rows - 1 - static_cast<int>(std::lround(p.z));
    // A piece outside the grid is left out of the picture.
    if (col >= 0 && row >= 0 && col < level.cols && row < level.rows) rows[static_cast<size_t>(row)][static_cast<size_t>(col)] = ch;
  };
  // Arms where the turns have taken them, then the cube and the blocks over them.
  for (RotatorArm* a : world.findAll<RotatorArm>()) put(a->transform().position(), symbolOf("arm"));
  for (MoveCube* cube : world.findAll<MoveCube>()) put(cube->transform().position(), symbolOf("cube"));
  // '?': a block of no palette colour, which the builder never makes.
  for (Movement* m : world.findAll<Movement>()) put(m->transform().position(), paletteLetter(level, m->myColor, '?'));
  std::string out;
  for (auto& r : rows) out += r + "\n";
  return out;
}

char paletteLetter(const LevelDesc& level, pf::Color colour, char none) {
  char letter = none;
  // There is no early exit, so if two palette entries have the same colour the later letter wins.
  for (auto& [l, c] : level.palette)
    if (pf::sameColor(colour, toColor(c))) letter = l;
  return letter;
}

std::string boardLegend(const LevelDesc& level) {
  std::string kinds, blocks, targets;
  // Keeps one of each character, in the order first met. For blocks and targets that is the order
  // of the cells.
  auto add = [](std::string& to, char ch) {
    if (to.find(ch) == std::string::npos) to += ch;
  };
  const std::pair<PieceKind, const char*> devices[] = {{PieceKind::path, "colour path"}, {PieceKind::door, "door"},
                                                       {PieceKind::rotator, "rotator"},  {PieceKind::arm, "arm"},
                                                       {PieceKind::changer, "changer"},  {PieceKind::cube, "cube"}};
  for (const Cell& c : level.cells) {
    // Unlike groundOf, which settles on one character, this collects the cell's base and each
    // device on it, since a piece that moves away can uncover what lies below.
    add(kinds, symbolOf(!c.onBoard ? "outside" : c.closed() ? "obstacle" : "floor"));
    for (auto [kind, name] : devices)
      if (c.has(kind)) add(kinds, symbolOf(name));
    if (const Piece* t = c.find(PieceKind::target)) add(targets, static_cast<char>(std::toupper(static_cast<unsigned char>(t->color))));
    if (const Piece* b = c.find(PieceKind::block)) add(blocks, b->color);
  }
  auto spaced = [](const std::string& letters) {
    std::string out;
    for (char l : letters) out += (out.empty() ? "" : " ") + std::string(1, l);
    return out;
  };
  std::string out = "legend:";
  // Walks the symbol table and not `kinds`, so the order is fixed whatever the cells held first.
  for (const BoardSymbol& s : kBoardSymbols)
    if (kinds.find(s.symbol) != std::string::npos) out += std::string("  ") + s.symbol + " " + s.name;
  if (!blocks.empty()) out += "  " + spaced(blocks) + (blocks.size() > 1 ? " blocks" : " block");
  if (!targets.empty()) out += "  " + spaced(targets) + (targets.size() > 1 ? " targets" : " target");
  return out + "\n";
}

}  // namespace tomeli
