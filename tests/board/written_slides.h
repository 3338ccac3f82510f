// The reference reading of slide resolution: the rules as written, step by step, over the
// one line of cells that a block's ray crosses. It keeps their faults on purpose (a block
// may pass an obstacle, two blocks may end on one cell); the differential test tells the
// sound results from the faulty ones and holds the game to the sound ones.
#pragma once
#include <optional>
#include <vector>

namespace tomeli::testing_boards {

// What a block's ray meets on one cell ahead of it. Colours are small ids, 0 for none.
struct Ahead {
  bool wall = false;     // a resting point ("Wall")
  bool blocker = false;  // an obstacle or the board's closed edge ("BlockRay")
  int path = 0;          // the colour of a colour path on the cell
  int block = 0;         // the colour of a block on the cell
};

// The end of the slide of a block of colour `me`, in units ahead of it, where line[k - 1] is
// the cell k units ahead (the ray's reach, 20 units, is the length of the line); none when
// the block cannot move. Every list is nearest first: on a board, no two things of one kind
// share a cell, so the hit order never decides.
inline std::optional<int> writtenSlideEnd(int me, const std::vector<Ahead>& line) {
  std::vector<int> walls, blockers, paths, blocks;
  for (int k = 1; k <= static_cast<int>(line.size()); ++k) {
    const Ahead& a = line[static_cast<size_t>(k - 1)];
    if (a.block) blocks.push_back(k);  // a block is met before a resting point on its cell
    if (a.wall) walls.push_back(k);
    if (a.blocker) blockers.push_back(k);
    if (a.path) paths.push_back(k);
  }
  auto pathColour = [&](int k) { return line[static_cast<size_t>(k - 1)].path; };
  auto blockColour = [&](int k) { return line[static_cast<size_t>(k - 1)].block; };
  auto countUpTo = [&](int limit) {
    int n = 0;
    for (int b : blocks) n += b <= limit;
    return n;
  };
  if (walls.empty()) return std::nullopt;
  int targetWall = walls.back();
  const bool hasPath = !paths.empty(), hasBlocker = !blockers.empty();
  const int p0 = hasPath ? paths.front() : 0, firstBlocker = hasBlocker ? blockers.front() : 0;
  // The farthest wall in front of the blocker; the farthest of all if none is.
  auto wallBeforeBlocker = [&] {
    for (int w : walls)
      if (w < firstBlocker) targetWall = w;
  };

  int end = 0;
  if (hasPath && p0 < targetWall && (!hasBlocker || firstBlocker > p0)) {
    const bool passesFirst = pathColour(p0) == me;
    if (paths.size() == 2 && passesFirst && hasBlocker && firstBlocker < paths[1]) {
      // A: through the first path, stopped by a blocker before the second.
      wallBeforeBlocker();
      end = targetWall - countUpTo(targetWall);
    } else if (passesFirst && paths.size() == 1) {
      // B: through the only path; blockers are not looked at.
      if (blocks.empty()) {
        end = targetWall;
      } else if (blocks.front() < p0) {
        end = p0 - 1 - countUpTo(p0 - 1);
      } else {
        int beyond = 0;
        for (int b : blocks) beyond += b > p0;
        end = targetWall - beyond;
      }
    } else {
      // C: in front of a path, the second one when it passes the first.
      int p = p0;
      if (passesFirst && (blocks.empty() || blocks.front() > p0)) p = paths[1];
      std::vector<int> counted;
      for (int b : blocks)
        if (b < p) counted.push_back(b);
      int count = static_cast<int>(counted.size());
      if (!counted.empty() && blockColour(counted.back()) == pathColour(p)) --count;
      end = p - 1 - count;
    }
  } else if (!hasBlocker) {
    end = targetWall - countUpTo(targetWall);
  } else {
    if (walls.front() > firstBlocker) return std::nullopt;
    if (targetWall > firstBlocker && walls.size() == 1) return std::nullopt;
    wallBeforeBlocker();
    end = targetWall - countUpTo(targetWall);
  }
  if (end == 0) return std::nullopt;
  return end;
}

}  // namespace tomeli::testing_boards
