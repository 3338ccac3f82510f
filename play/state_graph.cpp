#include "play/state_graph.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <unordered_map>

#include "board/board_invariants.h"
#include "board/controls.h"
#include "board/movement.h"
#include "devices/color_grabber.h"
#include "devices/rotator.h"
#include "play/board_state.h"
#include "play/session.h"
#include "play/swipe_end.h"
#include "play/temp_folder.h"
#include "scenes/board_text.h"
#include "platform/render.h"

namespace tomeli {

namespace {
constexpr Directions kOrder[] = {Directions::right, Directions::left, Directions::up, Directions::down};

// One save folder a thread, emptied before each level it maps: making and removing a folder
// for each cost more than mapping a small level.
const TempFolder& emptyScratchFolder() {
  static thread_local TempFolder folder("tomeli-graph");
  folder.clear();
  return folder;
}
}  // namespace

StateGraph exploreLevel(const LevelDesc& level, const ExploreLimits& limits) {
  const auto t0 = std::chrono::steady_clock::now();
  StateGraph g;
  auto finish = [&](StateGraph::Outcome o) {
    g.outcome = o;
    g.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return g;
  };
  // A clear starts the level's clear sequence, which ends in building the next level, so
  // after a clearing swipe the game is built afresh rather than put back.
  std::unique_ptr<Session> session;
  std::unique_ptr<Board> live;
  std::unique_ptr<SwipeEnd> end;
  std::unique_ptr<BoardCheck> check;  // of the live game's world
  const TempFolder& scratch = emptyScratchFolder();  // one save folder for every build of the level
  auto build = [&] {
    check.reset();
    end.reset();
    live.reset();
    session.reset();  // one game at a time: its single instances are class-wide
    session = std::make_unique<Session>(std::vector<LevelDesc>{level}, scratch.path());
    session->world().recorder().recording = false;  // nothing reads what the mapping played
    // Nothing draws this world: a look lands at once rather than playing out over frames.
    session->world().tweens().looksAtOnce = !limits.asDrawn;
    session->step();
    const bool rested = session->settle();
    live = std::make_unique<Board>(*session);
    end = std::make_unique<SwipeEnd>(*session);
    return rested;
  };
  if (!build()) {
    g.note = "the board never comes to rest at start";
    return finish(StateGraph::Outcome::gaveUp);
  }
  if (session->won()) {
    g.clearedAtStart = true;
    return finish(StateGraph::Outcome::complete);
  }
  if (!live->valid()) {
    g.note = "the level has no coordinator";
    return finish(StateGraph::Outcome::gaveUp);
  }
  auto checkBoard = [&](const std::string& path) {
    if (!limits.checkBoards || !g.broken.empty()) return;
    std::vector<std::string> v;
    if (limits.asDrawn) {
      v = boardAtRestViolations(session->world());
    } else {
      if (!check) check = std::make_unique<BoardCheck>(session->world());
      v = check->violations();
    }
    if (!v.empty()) g.broken = (path.empty() ? "at start" : "after " + path) + ": " + v.front();
  };
  // A clear holds every target with a block that stays.
  auto checkClear = [&](const std::string& path) {
    if (!limits.checkBoards || !g.broken.empty()) return;
    auto v = clearViolations(session->world());
    if (!v.empty()) g.broken = "after " + path + ": " + v.front();
  };
  checkBoard("");
  std::vector<char> colours;  // palette letter by block
  for (auto& m : session->controls()->blocks) colours.push_back(paletteLetter(level, m->myColor, 0));
  auto keep = [&](const BoardState& st) {
    if (!limits.keepBlocks) return;
    std::vector<RestBlock> at;
    for (size_t i = 0; i < st.blocks.size(); ++i)
      at.push_back({static_cast<int>(std::lround(st.blocks[i].x)), static_cast<int>(std::lround(st.blocks[i].z)), colours[i]});
    g.blocks.push_back(std::move(at));
  };

  // States in discovery order with the swipes that first reached them; the index is the id.
  std::vector<BoardState> states;
  std::vector<std::string> paths;
  std::unordered_map<std::string, int> ids;
  ids.emplace(live->key(live->save()), 0);
  states.push_back(live->save());
  keep(states.back());
  paths.emplace_back();
  g.next.push_back({});
  g.depth.push_back(0);

  BoardState child;  // where each swipe ends, kept only when new
  for (size_t at = 0; at < states.size(); ++at) {
    for (int k = 0; k < 4; ++k) {
      live->restore(states[at]);
      session->swipe(kOrder[k]);
      const bool rested = end->settle(60);
      const std::string path = paths[at] + swipeChar(kOrder[k]);
      if (session->won()) {
        checkClear(path);
        // A clearing swipe may break the board too: let what still moves come to rest.
        for (int f = 0; f < 40 && !session->controls()->atRest(); ++f) session->step();
        checkBoard(path);
        checkClear(path);
        g.next[at][static_cast<size_t>(k)] = StateGraph::kCleared;
        build();
        continue;
      }
      if (!rested) {
        g.note = "a swipe never came to rest after " + path;
        return finish(StateGraph::Outcome::gaveUp);
      }
      live->saveInto(child);
      auto [it, fresh] = ids.emplace(live->key(child), static_cast<int>(states.size()));
      g.next[at][static_cast<size_t>(k)] = it->second;
      if (!fresh) continue;
      if (states.size() >= limits.maxStates) {
        g.note = "more than " + std::to_string(limits.maxStates) + " states";
        return finish(StateGraph::Outcome::gaveUp);
      }
      checkBoard(path);
      keep(child);
      states.push_back(child);
      paths.push_back(path);
      g.next.push_back({});
      g.depth.push_back(g.depth[at] + 1);
    }
  }
  return finish(StateGraph::Outcome::complete);
}

Difficulty measureGraph(const StateGraph& g) {
  Difficulty d;
  if (g.clearedAtStart) {
    d.solvable = true;
    return d;
  }
  const size_t n = g.next.size();
  d.states = n;
  if (n == 0) return d;

  // Live states reach a clear: walk the edges backwards from every state with a clearing swipe.
  std::vector<std::vector<int>> into(n);
  std::vector<char> live(n, 0);
  std::deque<int> work;
  for (size_t i = 0; i < n; ++i)
    for (int to : g.next[i]) {
      if (to == StateGraph::kCleared) {
        if (!live[i]) work.push_back(static_cast<int>(i));
        live[i] = 1;
      } else {
        into[static_cast<size_t>(to)].push_back(static_cast<int>(i));
      }
    }
  while (!work.empty()) {
    const int at = work.front();
    work.pop_front();
    for (int from : into[static_cast<size_t>(at)])
      if (!live[static_cast<size_t>(from)]) {
        live[static_cast<size_t>(from)] = 1;
        work.push_back(from);
      }
  }
  for (size_t i = 0; i < n; ++i) d.deadEnds += live[i] ? 0 : 1;
  for (int to : g.next[0])
    if (to != StateGraph::kCleared && !live[static_cast<size_t>(to)]) ++d.losingFirstSwipes;
  if (!live[0]) return d;

  // cleared[s]: the chance that k random swipes from s clear, k growing to kRandomSwipes.
  std::vector<double> cleared(n, 0.0), before(n);
  for (int k = 0; k < Difficulty::kRandomSwipes; ++k) {
    before.swap(cleared);
    for (size_t i = 0; i < n; ++i) {
      double p = 0;
      for (int to : g.next[i]) p += to == StateGraph::kCleared ? 1.0 : before[static_cast<size_t>(to)];
      cleared[i] = p / 4;
    }
  }
  d.randomClear = cleared[0];

  // The shortest clear, breadth-first in the solver's order: parents by discovery.
  std::vector<int> parent(n, -2), via(n, -1);
  parent[0] = -1;
  std::deque<int> queue{0};
  int last = -1, lastSwipe = -1;
  while (!queue.empty() && last < 0) {
    const int at = queue.front();
    queue.pop_front();
    for (int k = 0; k < 4 && last < 0; ++k) {
      const int to = g.next[static_cast<size_t>(at)][static_cast<size_t>(k)];
      if (to == StateGraph::kCleared) {
        last = at;
        lastSwipe = k;
      } else if (parent[static_cast<size_t>(to)] == -2) {
        parent[static_cast<size_t>(to)] = at;
        via[static_cast<size_t>(to)] = k;
        queue.push_back(to);
      }
    }
  }
  std::vector<int> along;
  std::string swipes(1, swipeChar(kOrder[lastSwipe]));
  for (int at = last; at >= 0; at = parent[static_cast<size_t>(at)]) {
    along.push_back(at);
    if (parent[static_cast<size_t>(at)] >= 0) swipes.insert(swipes.begin(), swipeChar(kOrder[via[static_cast<size_t>(at)]]));
  }
  d.solvable = true;
  d.solution = swipes;
  int choices = 0;
  for (int at : along)
    for (int to : g.next[static_cast<size_t>(at)])
      if (to == StateGraph::kCleared || (to != at && live[static_cast<size_t>(to)])) ++choices;
  d.branching = static_cast<double>(choices) / static_cast<double>(along.size());
  return d;
}

std::string devicesUsed(const LevelDesc& level, const std::string& swipes) {
  Session s({level}, emptyScratchFolder().path());
  s.step();
  s.settle();
  bool doors = false, turned = false, painted = false;
  auto rotators = s.world().findAll<Rotator>();
  auto changers = s.world().findAll<ColorGrabber>();
  for (char c : swipes) {
    Directions d;
    if (!swipeFromChar(c, d) || s.won()) break;
    std::vector<pf::Quat> turns;
    for (Rotator* r : rotators) turns.push_back(r->target());
    std::vector<pf::Color> held;
    for (ColorGrabber* g : changers) held.push_back(g->currentMaterial ? g->currentMaterial->color : pf::Color{});
    s.swipe(d);
    // Stepped by hand rather than settled, to see a door's send while it runs.
    for (int frame = 0; frame < 3600; ++frame) {
      Controls* ctl = s.controls();
      if (ctl && ctl->teleporting) doors = true;
      if (s.won() || (ctl && ctl->atRest() && s.world().idle())) break;
      s.step();
    }
    for (size_t i = 0; i < rotators.size(); ++i) turned = turned || !(rotators[i]->target() == turns[i]);
    for (size_t i = 0; i < changers.size(); ++i)
      painted = painted || !pf::sameColor(changers[i]->currentMaterial ? changers[i]->currentMaterial->color : pf::Color{}, held[i]);
  }
  std::string out;
  auto add = [&](bool used, const char* name) {
    if (used) out += (out.empty() ? "" : " ") + std::string(name);
  };
  add(doors, "doors");
  add(turned, "rotator");
  add(painted, "changer");
  return out;
}

std::string difficultyLine(const Difficulty& d) {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "states %zu, dead ends %zu (%.0f%%), losing first swipes %d/4, branching %.2f, "
                "random swipes clear %.0f%%",
                d.states, d.deadEnds, 100.0 * d.deadShare(), d.losingFirstSwipes, d.branching, 100.0 * d.randomClear);
  return buf;
}

}  // namespace tomeli
