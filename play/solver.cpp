#include "play/solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

#include "play/board_state.h"
#include "play/session.h"
#include "play/swipe_end.h"
#include "play/temp_folder.h"
#include "board/board_invariants.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board/target_point.h"
#include "devices/color_grabber.h"
#include "platform/routine.h"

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

// Empties the search's own folder. Never through the live state object: beside a running
// game that is the game's, and its save is the player's.
struct DropSave {
  ~DropSave() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(scratchFolder(), ec), end; !ec && it != end; it.increment(ec))
      std::filesystem::remove_all(it->path(), ec);
  }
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

// A routine, so that a caller may take the search a slice at a time (limits.slice); the
// result goes to `r`.
pf::Routine search(const LevelDesc& level, const BoardState* from, const SolveLimits& limits, SolveResult& r) {
  const auto t0 = std::chrono::steady_clock::now();
  auto finish = [&](SolveResult::Outcome o) {
    r.outcome = o;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };

  Session s({level}, scratchFolder());
  DropSave dropSave;  // before the session goes
  s.world().recorder().recording = false;  // nothing reads what a search played
  s.step();
  if (!s.settle()) {
    r.note = "the board never comes to rest at start";
    co_return finish(SolveResult::Outcome::gaveUp);
  }
  if (s.won()) co_return finish(SolveResult::Outcome::solved);
  // The invariants of a board at rest, checked in every state explored.
  auto broken = [&](const std::string& swipes) {
    r.violations = boardAtRestViolations(s.world());
    if (r.violations.empty()) return false;
    r.solution = swipes;
    return true;
  };
  // A clear holds every target with a block that stays.
  auto clearBroken = [&](const std::string& swipes) {
    r.violations = clearViolations(s.world());
    if (r.violations.empty()) return false;
    r.solution = swipes;
    return true;
  };
  if (broken("")) co_return finish(SolveResult::Outcome::broken);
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

  SwipeEnd end(s);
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
      const bool rested = limits.playToIdle ? s.settle(60) : end.settle(60);
      if (end.won()) {
        if (clearBroken(node.path + swipeChar(d))) co_return finish(SolveResult::Outcome::broken);
        // A clearing swipe may break the board too (a block that jumps onto its target): let
        // what still moves come to rest, well before the next level replaces this one.
        for (int f = 0; f < 40 && !movesDone(s); ++f) s.step();
        if (broken(node.path + swipeChar(d)) || clearBroken(node.path + swipeChar(d)))
          co_return finish(SolveResult::Outcome::broken);
        if (r.solution.empty()) r.solution = node.path + swipeChar(d);
        if (!limits.wholeSpace) co_return finish(SolveResult::Outcome::solved);
        if (!movesDone(s)) {
          r.note = "a clear never came to rest after " + node.path + swipeChar(d);
          co_return finish(SolveResult::Outcome::gaveUp);
        }
        takeBackTheClear(s);
        continue;  // a cleared board takes no more swipes
      }
      if (!rested) {
        r.note = "a swipe never came to rest after " + node.path + swipeChar(d);
        co_return finish(SolveResult::Outcome::gaveUp);
      }
      if (broken(node.path + swipeChar(d))) co_return finish(SolveResult::Outcome::broken);
      Node child{board.save(), node.path + swipeChar(d)};
      std::string key = board.key(child.state);
      r.trail = r.trail * 1000003u ^ std::hash<std::string>{}(key);
      if (!seen.insert(std::move(key)).second) continue;
      ++r.states;
      if (r.states > limits.maxStates) {
        r.note = "more than " + std::to_string(limits.maxStates) + " states";
        co_return finish(SolveResult::Outcome::gaveUp);
      }
      queue.push_back(std::move(child));
    }
  }
  co_return finish(r.solution.empty() ? SolveResult::Outcome::noSolution : SolveResult::Outcome::solved);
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
