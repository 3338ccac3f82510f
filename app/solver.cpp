#include "app/solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "app/board_state.h"
#include "app/session.h"
#include "board/board_invariants.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board/target_point.h"
#include "devices/color_grabber.h"

namespace tomeli {

namespace {

struct Node {
  BoardState state;
  std::string path;
};

// Nothing travels, turns, is sent or flies any more.
bool movesDone(Session& s) {
  Controls* c = s.controls();
  if (c && (c->rotating || c->teleporting)) return false;
  for (Movement* m : s.world().findAll<Movement>())
    if (m->travelling()) return false;
  return s.world().findAll<ColorDrops>().empty();
}

// Takes a clear back so that the search goes on from other states: what the clear and the
// targets scheduled is dropped before any of it runs (the celebration starts 0.7 s in).
void takeBackTheClear(Session& s) {
  pf::World& w = s.world();
  if (GameManager* g = s.game())
    for (const char* call : {"CrossCheckWin", "PlayWinSFX", "StartTransition", "LoadNextLevel"}) g->cancelInvoke(call);
  for (Movement* m : w.findAll<Movement>()) m->cancelInvoke("Celibrate");
  for (TargetPoint* t : w.findAll<TargetPoint>()) w.stopRoutines(*t, "StayCheck");
}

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
  // The invariants of a board at rest, checked in every state explored.
  auto broken = [&](const std::string& swipes) {
    r.violations = boardAtRestViolations(s.world());
    if (r.violations.empty()) return false;
    r.solution = swipes;
    return true;
  };
  if (broken("")) return finish(SolveResult::Outcome::broken);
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
        // A clearing swipe may break the board too (a block that jumps onto its target): let
        // what still moves come to rest, well before the next level replaces this one.
        for (int f = 0; f < 40 && !movesDone(s); ++f) s.step();
        if (broken(node.path + swipeChar(d))) return finish(SolveResult::Outcome::broken);
        if (r.solution.empty()) r.solution = node.path + swipeChar(d);
        if (!limits.wholeSpace) return finish(SolveResult::Outcome::solved);
        if (!movesDone(s)) {
          r.note = "a clear never came to rest after " + node.path + swipeChar(d);
          return finish(SolveResult::Outcome::gaveUp);
        }
        takeBackTheClear(s);
        continue;  // a cleared board takes no more swipes
      }
      if (!rested) {
        r.note = "a swipe never came to rest after " + node.path + swipeChar(d);
        return finish(SolveResult::Outcome::gaveUp);
      }
      if (broken(node.path + swipeChar(d))) return finish(SolveResult::Outcome::broken);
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
  return finish(r.solution.empty() ? SolveResult::Outcome::noSolution : SolveResult::Outcome::solved);
}

}  // namespace tomeli
