#include "app/solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

#include "app/board_state.h"
#include "app/session.h"
#include "app/swipe_end.h"
#include "app/temp_folder.h"
#include "progress/data_holder.h"

namespace tomeli {

namespace {

struct Node {
  BoardState state;
  std::string path;
};

// One save folder a thread for every search it runs: making and removing a folder per level
// was an eighth of a small level's search. A search never saves (it stops at the clear, before
// the next level is built); should one ever, its file goes with the search.
const std::string& scratchFolder() {
  static thread_local TempFolder folder("tomeli-solve");
  return folder.path();
}

struct DropSave {
  ~DropSave() {
    std::error_code ec;
    if (DataHolder::instance) std::filesystem::remove(DataHolder::instance->savePath(), ec);
  }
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

  Session s({level}, scratchFolder());
  DropSave dropSave;  // before the session goes
  s.world().recorder().recording = false;  // nothing reads what a search played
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

  SwipeEnd end(s);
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
      const bool rested = limits.playToIdle ? s.settle(60) : end.settle(60);
      if (end.won()) {
        r.solution = node.path + swipeChar(d);
        return finish(SolveResult::Outcome::solved);
      }
      if (!rested) {
        r.note = "a swipe never came to rest after " + node.path + swipeChar(d);
        return finish(SolveResult::Outcome::gaveUp);
      }
      Node child{board.save(), node.path + swipeChar(d)};
      std::string key = board.key(child.state);
      r.trail = r.trail * 1000003u ^ std::hash<std::string>{}(key);
      if (!seen.insert(std::move(key)).second) continue;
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
