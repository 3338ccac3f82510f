#include "scenes/board_text.h"

#include <cctype>
#include <cmath>

#include "board/movement.h"
#include "devices/rotator.h"
#include "scenes/level_builder.h"

namespace tomeli {

std::string boardText(const pf::World& world, const LevelDesc& level) {
  std::vector<std::string> rows(static_cast<size_t>(level.rows), std::string(static_cast<size_t>(level.cols), '-'));
  for (const Cell& c : level.cells) {
    char ch = '-';
    if (c.onBoard) {
      ch = c.closed() ? '#' : '.';
      if (c.has(PieceKind::path)) ch = '=';
      if (c.has(PieceKind::door)) ch = 'O';
      if (c.has(PieceKind::changer)) ch = '%';
      if (c.has(PieceKind::rotator)) ch = '@';
      if (const Piece* t = c.find(PieceKind::target)) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(t->color)));
    }
    rows[static_cast<size_t>(c.row)][static_cast<size_t>(c.col)] = ch;
  }
  // Arms where the turns have taken them.
  auto put = [&](pf::Vec3 p, char ch) {
    int col = static_cast<int>(std::lround(p.x));
    int row = level.rows - 1 - static_cast<int>(std::lround(p.z));
    if (col >= 0 && row >= 0 && col < level.cols && row < level.rows) rows[static_cast<size_t>(row)][static_cast<size_t>(col)] = ch;
  };
  for (RotatorArm* a : world.findAll<RotatorArm>()) put(a->transform().position(), '+');
  for (Movement* m : world.findAll<Movement>()) {
    pf::Vec3 p = m->transform().position();
    int col = static_cast<int>(std::lround(p.x));
    int row = level.rows - 1 - static_cast<int>(std::lround(p.z));
    if (col < 0 || row < 0 || col >= level.cols || row >= level.rows) continue;
    rows[static_cast<size_t>(row)][static_cast<size_t>(col)] = paletteLetter(level, m->myColor, 'o');
  }
  std::string out;
  for (auto& r : rows) out += r + "\n";
  return out;
}

char paletteLetter(const LevelDesc& level, pf::Color colour, char none) {
  char letter = none;
  for (auto& [l, c] : level.palette)
    if (pf::sameColor(colour, toColor(c))) letter = l;
  return letter;
}

}  // namespace tomeli
