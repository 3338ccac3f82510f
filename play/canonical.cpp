/*
 * Writes a level as a text for comparing layouts, leaving out where it lies in the grid, how it is
 * turned or mirrored, and its actual colour letters and door names. The grid is cropped to its
 * open cells and written out under eight symmetries, with labels handed out afresh in the order
 * each scan meets things. The smallest of the eight texts is the result.
 */
#include "play/canonical.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace tomeli {

namespace {

// A cell with no pieces, or with only obstacles and drops, counts as closed, just like one off the
// board or a null pointer.
bool openCell(const Cell* c) {
  if (!c || !c->onBoard) return false;
  for (const Piece& p : c->pieces)
    if (p.kind != PieceKind::obstacle && p.kind != PieceKind::drop) return true;
  return false;
}

}  // namespace

std::string canonicalForm(const LevelDesc& l) {
  // The bounds start inside out, so c1 stays -1 when no cell is open. Open columns 2 to 5 give w =
  // 4.
  int c0 = l.cols, c1 = -1, r0 = l.rows, r1 = -1;
  for (const Cell& c : l.cells)
    if (openCell(&c)) {
      c0 = std::min(c0, c.col), c1 = std::max(c1, c.col);
      r0 = std::min(r0, c.row), r1 = std::max(r1, c.row);
    }
  if (c1 < 0) return "empty";
  const int w = c1 - c0 + 1, h = r1 - r0 + 1;

  // The changer cells (by index) whose drops paint each path cell.
  std::map<int, std::vector<int>> fedBy;
  auto index = [&](const Cell& c) { return c.row * l.cols + c.col; };
  for (const Cell& c : l.cells)
    for (const Piece& drop : c.pieces) {
      if (drop.kind != PieceKind::drop) continue;
      for (const Cell& changer : l.cells)
        if (changer.symbol == drop.ref && changer.has(PieceKind::changer))
          for (const Cell& path : l.cells)
            if (path.symbol == drop.ref2 && path.has(PieceKind::path)) fedBy[index(path)].push_back(index(changer));
    }

  std::string best;
  // Bit 0 flips columns, bit 1 flips rows and bit 2 swaps the axes. With t = 5, one flip and the
  // swap make two reflections, a quarter turn, so mirrored is false.
  for (int t = 0; t < 8; ++t) {
    const bool swap = t & 4, flipX = t & 1, flipY = t & 2;
    const bool mirrored = flipX != flipY ? !swap : swap;  // an odd number of reflections
    const int cols = swap ? h : w, rows = swap ? w : h;
    auto toBoard = [&](int col, int row) {  // grid cell to this symmetry's (col, row)
      int c = col - c0, r = row - r0;
      if (flipX) c = w - 1 - c;
      if (flipY) r = h - 1 - r;
      return swap ? std::pair{r, c} : std::pair{c, r};
    };
    std::map<char, char> colours;
    std::map<std::string, char> doors;
    std::map<int, char> changers;
    // The label is worked out from the size before insertion, and a known key keeps its first
    // label: the first colour met is 'a', the next new one 'b'.
    auto colour = [&](char c) { return colours.emplace(c, static_cast<char>('a' + colours.size())).first->second; };
    auto changer = [&](int cell) { return changers.emplace(cell, static_cast<char>('0' + changers.size())).first->second; };
    std::string text = std::to_string(cols) + "x" + std::to_string(rows) + ":";
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col) {
        // Undoes toBoard, so the swap comes before the flips. With w = 3, h = 2 and t = 5, cell
        // (0, 1) maps to (1, 2), and column 1, row 2 leads back to (0, 1).
        int c = swap ? row : col, r = swap ? col : row;
        if (flipX) c = w - 1 - c;
        if (flipY) r = h - 1 - r;
        const Cell* cell = l.cellAt(c0 + c, r0 + r);
        text += '|';
        if (!openCell(cell)) {
          text += 'x';
          continue;
        }
        std::vector<std::string> pieces;
        for (const Piece& p : cell->pieces) {
          if (p.kind == PieceKind::drop) continue;
          std::string s(1, static_cast<char>('A' + static_cast<int>(p.kind)));
          if (p.color) s += colour(p.color);
          if (p.kind == PieceKind::door) s += doors.emplace(p.name, static_cast<char>('0' + doors.size())).first->second;
          // A mirror image reverses the sense of turning, so a clockwise rotator is written '-'
          // there.
          if (p.kind == PieceKind::rotator) s += p.clockwise != mirrored ? '+' : '-';
          if (p.kind == PieceKind::changer) s += changer(index(*cell));
          if (p.kind == PieceKind::arm) {
            auto [ac, ar] = toBoard(cell->col, cell->row);
            // Both ends go through the same symmetry, so the letter gives the direction as seen in
            // this text; a column difference is tested before a row difference.
            auto [hc, hr] = toBoard(p.refCol, p.refRow);
            s += hc > ac ? 'r' : hc < ac ? 'l' : hr < ar ? 'u' : 'd';
          }
          if (p.kind == PieceKind::path)
            if (auto it = fedBy.find(index(*cell)); it != fedBy.end()) {
              std::string from;
              // This may label a changer before the scan reaches its cell, which then reuses that
              // label.
              for (int k : it->second) from += changer(k);
              std::sort(from.begin(), from.end());
              // Several drops can link the same changer to this path; it is listed once.
              from.erase(std::unique(from.begin(), from.end()), from.end());
              s += "<" + from;
            }
          pieces.push_back(s);
        }
        std::sort(pieces.begin(), pieces.end());
        for (auto& s : pieces) text += s;
      }
    // Plain character order: a 3 by 2 level yields texts starting "3x2:" and "2x3:", and one of
    // the latter wins.
    if (best.empty() || text < best) best = text;
  }
  return best;
}

}  // namespace tomeli
