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
#include "platform/routine.h"

namespace tomeli {

namespace {

struct Node {
  BoardState state;
  std::string path;
};

// A routine, so that a caller may take the search a slice at a time (limits.slice); the
// result goes to `r`.
pf::Routine search(const LevelDesc& level, const BoardState* from, const SolveLimits& limits, SolveResult& r) {
  const auto t0 = std::chrono::steady_clock::now();
  auto finish = [&](SolveResult::Outcome o) {
    r.outcome = o;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };

  Session s({level});
  s.step();
  if (!s.settle()) {
    r.note = "the board never comes to rest at start";
    co_return finish(SolveResult::Outcome::gaveUp);
  }
  if (s.won()) co_return finish(SolveResult::Outcome::solved);
  Board board(s);
  if (!board.valid()) {
    r.note = "the level has no coordinator";
    co_return finish(SolveResult::Outcome::gaveUp);
  }
  if (from) {
    if (!board.fits(*from)) {
      r.note = "the saved state is not of this level";
      co_return finish(SolveResult::Outcome::gaveUp);
    }
    board.restore(*from);
  }

  std::deque<Node> queue;
  std::unordered_set<std::string> seen;
  Node root{board.save(), ""};
  seen.insert(board.key(root.state));
  queue.push_back(std::move(root));
  r.states = 1;
  const Directions order[] = {Directions::right, Directions::left, Directions::up, Directions::down};
  size_t sliced = 0;

  while (!queue.empty()) {
    Node node = std::move(queue.front());
    queue.pop_front();
    if (static_cast<int>(node.path.size()) >= limits.maxSwipes) continue;
    if (limits.stop && limits.stop->load()) {
      r.note = "stopped";
      co_return finish(SolveResult::Outcome::gaveUp);
    }
    if (limits.slice > 0 && ++sliced > limits.slice) {
      sliced = 1;
      co_await pf::nextFrame();
    }
    for (Directions d : order) {
      board.restore(node.state);
      s.swipe(d);
      ++r.swipes;
      const bool rested = s.settle(60);
      if (s.won()) {
        r.solution = node.path + swipeChar(d);
        co_return finish(SolveResult::Outcome::solved);
      }
      if (!rested) {
        r.note = "a swipe never came to rest after " + node.path + swipeChar(d);
        co_return finish(SolveResult::Outcome::gaveUp);
      }
      Node child{board.save(), node.path + swipeChar(d)};
      if (!seen.insert(board.key(child.state)).second) continue;
      ++r.states;
      if (r.states > limits.maxStates) {
        r.note = "more than " + std::to_string(limits.maxStates) + " states";
        co_return finish(SolveResult::Outcome::gaveUp);
      }
      queue.push_back(std::move(child));
    }
  }
  co_return finish(SolveResult::Outcome::noSolution);
}

SolveResult runToEnd(const LevelDesc& level, const BoardState* from, const SolveLimits& limits) {
  SolveResult r;
  SolveLimits whole = limits;
  whole.slice = 0;
  pf::Routine task = search(level, from, whole, r);
  return r;
}

}  // namespace

SolveResult solveLevel(const LevelDesc& level, const SolveLimits& limits) { return runToEnd(level, nullptr, limits); }

SolveResult solveFrom(const LevelDesc& level, const BoardState& from, const SolveLimits& limits) {
  return runToEnd(level, &from, limits);
}

SolveSteps::SolveSteps(LevelDesc level, std::optional<BoardState> from, const SolveLimits& limits)
    : level_(std::move(level)), from_(std::move(from)), limits_(limits) {
  limits_.slice = std::max<size_t>(1, limits_.slice);
  task_ = search(level_, from_ ? &*from_ : nullptr, limits_, result_);
}

SolveSteps::~SolveSteps() = default;

bool SolveSteps::step() {
  task_.resume();
  return task_.done();
}

}  // namespace tomeli
