#include "play/solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "play/board_state.h"
#include "play/session.h"

namespace tomeli {

namespace {

struct Node {
  BoardState state;
  std::string path;
};

}  // namespace

SolveResult solveLevel(const LevelDesc& level, const SolveLimits& limits) {
  const auto t0 = std::chrono::steady_clock::now();
  SolveResult r;
  auto finish = [&](SolveResult::Outcome o) {
    r.outcome = o;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
  };

  Session s({level});
  s.step();
  if (!s.settle()) {
    r.note = "the board never comes to rest at start";
    return finish(SolveResult::Outcome::gaveUp);
  }
  if (s.won()) return finish(SolveResult::Outcome::solved);
  Board board(s);
  if (!board.valid()) {
    r.note = "the level has no coordinator";
    return finish(SolveResult::Outcome::gaveUp);
  }

  std::deque<Node> queue;
  std::unordered_set<std::string> seen;
  Node root{board.save(), ""};
  seen.insert(board.key(root.state));
  queue.push_back(std::move(root));
  r.states = 1;
  const Directions order[] = {Directions::right, Directions::left, Directions::up, Directions::down};

  while (!queue.empty()) {
    Node node = std::move(queue.front());
    queue.pop_front();
    if (static_cast<int>(node.path.size()) >= limits.maxSwipes) continue;
    for (Directions d : order) {
      board.restore(node.state);
      s.swipe(d);
      ++r.swipes;
      const bool rested = s.settle(60);
      if (s.won()) {
        r.solution = node.path + swipeChar(d);
        return finish(SolveResult::Outcome::solved);
      }
      if (!rested) {
        r.note = "a swipe never came to rest after " + node.path + swipeChar(d);
        return finish(SolveResult::Outcome::gaveUp);
      }
      Node child{board.save(), node.path + swipeChar(d)};
      if (!seen.insert(board.key(child.state)).second) continue;
      ++r.states;
      if (r.states > limits.maxStates) {
        r.note = "more than " + std::to_string(limits.maxStates) + " states";
        return finish(SolveResult::Outcome::gaveUp);
      }
      queue.push_back(std::move(child));
    }
  }
  return finish(SolveResult::Outcome::noSolution);
}

}  // namespace tomeli
