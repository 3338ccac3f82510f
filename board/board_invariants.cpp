/*
 * Checks that a board at rest is in a legal state and describes each breach in words, going on
 * after the first, so one call can report several. The checks are a template over a reading of the
 * ground: boardAtRestViolations reads the scene afresh on each call, while BoardCheck keeps cells
 * between calls and finds them again when the world's shape, a floor tile or the fixed epoch has
 * changed. Both readings have to agree, so a change to how one finds cells belongs in the other. A
 * separate pass, for a level already won, asks whether every target holds a block that stays.
 */
#include "board/board_invariants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "board/board_ground.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board/target_point.h"
#include "devices/landing.h"
#include "devices/portal.h"
#include "devices/rotator.h"
#include "platform/render.h"

namespace tomeli {

namespace {

std::string cellText(CellXZ c) { return "(" + std::to_string(c.first) + ", " + std::to_string(c.second) + ")"; }

std::string numbers(pf::Vec3 p) {
  char buf[96];
  // Nine significant digits tell any two floats apart, so a block a hair off its cell does not
  // print as if it were on it.
  std::snprintf(buf, sizeof buf, "(%.9g, %.9g, %.9g)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return buf;
}

std::string blockName(const Movement& m, size_t index) {
  return "block " + std::to_string(index) + " (" + m.gameObject().name + ")";
}

// The checks themselves, over any reading of the ground (closed, floor, path by cell).
template <class Ground>
std::vector<std::string> violationsOn(const pf::World& world, const Controls* controls, const Ground& ground) {
  std::vector<std::string> out;
  // The blocks neither appear nor vanish.
  std::vector<const Movement*> blocks;
  for (size_t i = 0; i < controls->blocks.size(); ++i) {
    const Movement* m = controls->blocks[i].get();
    // A block that is gone or switched off is reported here and left out of the position checks
    // below.
    if (!m || m->gameObject().destroyed())
      out.push_back("block " + std::to_string(i) + " has vanished");
    else if (!m->gameObject().activeInHierarchy())
      out.push_back(blockName(*m, i) + " is switched off");
    else
      blocks.push_back(m);
  }
  // The loop above sees only the blocks that the controls list; this count also catches one that
  // was added to the world.
  const size_t live = world.findAll<Movement>().size();
  if (live != controls->blocks.size())
    out.push_back(std::to_string(live) + " blocks on the board where the level started with " +
                  std::to_string(controls->blocks.size()));

  // The first block on a cell keeps it, so three blocks on one cell give two reports, both naming
  // the first.
  std::map<CellXZ, size_t> occupant;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Movement& m = *blocks[i];
    const std::string name = blockName(m, i);
    const pf::Vec3 p = m.transform().position();
    const CellXZ c = cellAt(p);
    // The comparison is exact on purpose: x = 3.0000002 rounds to cell 3 but differs from 3.0f, so
    // it is reported.
    if (p.x != static_cast<float>(c.first) || p.z != static_cast<float>(c.second) || p.y != 0.0f)
      out.push_back(name + " is off its cell: at " + numbers(p));
    if (!(m.transform().rotation() == pf::Quat::identity())) out.push_back(name + " is not upright");
    if (auto [it, fresh] = occupant.emplace(c, i); !fresh)
      out.push_back("block " + std::to_string(it->second) + " and " + name + " on one cell " + cellText(c));
    // Closed is asked first, so a cell that is both closed and without floor gives one report.
    if (ground.closed(c)) out.push_back(name + " on an obstacle at " + cellText(c));
    else if (!ground.floor(c)) out.push_back(name + " outside the board at " + cellText(c));
    if (const pf::Color* path = ground.path(c); path && !pf::sameColor(*path, m.myColor))
      out.push_back(name + " on a colour path of another colour at " + cellText(c));
    if (m.travelling()) out.push_back(name + " is still travelling");
  }

  // Input open again: the coordinator counts every block steady and no device holds it.
  if (const GameManager* g = controls->_game.get(); !(g && g->win)) {
    // Skipped once the level is won; a world without a GameManager is still checked.
    if (controls->steadyBlocks != controls->blockCount())
      out.push_back("input stays shut: " + std::to_string(controls->steadyBlocks) + " of " +
                    std::to_string(controls->blockCount()) + " blocks steady");
    if (controls->rotating) out.push_back("input stays shut: the rotating flag is still set");
    if (controls->teleporting) out.push_back("input stays shut: the teleporting flag is still set");
  }
  for (const Rotator* r : world.findAll<Rotator>())
    if (r->turning()) out.push_back("a rotator is still turning");
  for (const RotatorArm* a : world.findAll<RotatorArm>())
    if (a->currentBlock) out.push_back("an arm still holds " + a->currentBlock->gameObject().name);
  for (const Portal* d : world.findAll<Portal>())
    if (d->teleportingNow() || d->holdingObject) out.push_back("a door still holds a block");
  return out;
}

// Needs cells in the order sortCells leaves them in; a binary search over an unsorted list could
// miss a cell that is there.
bool holds(const std::vector<CellXZ>& sorted, CellXZ c) { return std::binary_search(sorted.begin(), sorted.end(), c); }

void sortCells(std::vector<CellXZ>& cells) {
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

}  // namespace

std::vector<std::string> boardAtRestViolations(const pf::World& world) {
  const Controls* controls = world.findOne<Controls>();
  if (!controls) return {};
  return violationsOn(world, controls, BoardGround(world));
}

void BoardCheck::find() {
  const pf::World& w = *world_;
  // Most changes of shape are a charge marker switched: the same pieces are found again,
  // and what was read of them stands.
  std::vector<const pf::GameObject*> floor, obstacles, paths;
  // The same tag and name prefix as in BoardGround's constructor.
  for (const pf::GameObject* f : w.findAllWithTag("Design"))
    if (f->name.rfind("Floor ", 0) == 0) floor.push_back(f);
  for (const pf::GameObject* o : w.findAllWithTag("BlockRay")) obstacles.push_back(o);
  for (const pf::GameObject* p : w.findAllWithTag("ColorPath")) paths.push_back(p);
  // Recorded before the early return below, so that an unchanged set of pieces is not searched for
  // again on the next call.
  shape_ = w.shape();
  // One obstacle or path without fixed colliders is enough to have all their cells read again on
  // every call.
  obstaclesFixed_ = true;
  for (const pf::GameObject* o : obstacles) obstaclesFixed_ = obstaclesFixed_ && o->transform().carriesFixedColliders();
  for (const pf::GameObject* p : paths) obstaclesFixed_ = obstaclesFixed_ && p->transform().carriesFixedColliders();
  if (floor == floorTiles_ && obstacles == obstacles_ && paths == paths_) return;
  floorTiles_ = std::move(floor);
  obstacles_ = std::move(obstacles);
  paths_ = std::move(paths);
  // With tiles on the board, the emptied list differs from them in size, which makes violations()
  // rebuild the floor cells. The all-ones value below does the same for obstacles and paths by
  // differing from the epoch.
  floorAt_.clear();
  fixed_ = ~std::uint64_t{0};
}

std::vector<std::string> BoardCheck::violations() {
  const pf::World& w = *world_;
  const Controls* controls = w.findOne<Controls>();
  if (!controls) return {};
  // The lists hold raw pointers to objects, so they are brought up to date before anything below
  // reads through them.
  if (shape_ != w.shape()) find();
  // The floor tiles carry no collider, so no count follows them: they are read each time,
  // their cells found again only when one has moved.
  bool floorMoved = floorAt_.size() != floorTiles_.size();
  floorAt_.resize(floorTiles_.size());
  for (size_t i = 0; i < floorTiles_.size(); ++i) {
    const pf::Vec3 p = floorTiles_[i]->transform().localPosition;
    floorMoved = floorMoved || !(floorAt_[i].x == p.x && floorAt_[i].y == p.y && floorAt_[i].z == p.z);
    floorAt_[i] = p;
  }
  if (floorMoved) {
    floor_.clear();
    for (const pf::Vec3& p : floorAt_) floor_.push_back(cellAt(p));
    sortCells(floor_);
  }
  // The epoch stands in for comparing positions, but only while every obstacle and path is fixed.
  if (!obstaclesFixed_ || fixed_ != pf::fixedEpoch) {
    closed_.clear();
    for (const pf::GameObject* o : obstacles_) closed_.push_back(cellAt(o->transform().position()));
    sortCells(closed_);
    pathCells_.clear();
    // Left unsorted, unlike the other cells: entry i must stay in step with paths_[i] and
    // pathColours_[i].
    for (const pf::GameObject* p : paths_) pathCells_.push_back(cellAt(p->transform().position()));
    fixed_ = pf::fixedEpoch;
  }
  // Changers repaint paths: their colours are read each time.
  pathColours_.clear();
  for (const pf::GameObject* p : paths_) pathColours_.push_back(pathColor(p->transform()));
  struct Ground {
    const BoardCheck& c;
    bool closed(CellXZ x) const { return holds(c.closed_, x); }
    bool floor(CellXZ x) const { return holds(c.floor_, x); }
    // The pointer returned leads into pathColours_, so it holds only until the next call rebuilds
    // that list.
    const pf::Color* path(CellXZ x) const {
      // The last path on a cell, as a later one takes the cell in BoardGround.
      for (size_t i = c.pathCells_.size(); i-- > 0;)
        if (c.pathCells_[i] == x) return &c.pathColours_[i];
      return nullptr;
    }
  };
  return violationsOn(w, controls, Ground{*this});
}

std::vector<std::string> clearViolations(const pf::World& world) {
  std::vector<std::string> out;
  const GameManager* game = world.findOne<GameManager>();
  if (!(game && game->win)) return out;
  for (const TargetPoint* t : world.findAll<TargetPoint>()) {
    const CellXZ c = cellAt(t->transform().position());
    // Starts as the failure and is replaced by a closer reason for each matching block that will
    // not stay. The first block that does stay empties it and ends the search, so an empty text
    // means the target is held.
    std::string why = "no block of its colour on it";
    for (const Movement* m : world.findAll<Movement>()) {
      // Compares rounded cells, not exact positions, so a block still moving over the target is
      // found and gets its own reason.
      if (cellAt(m->transform().position()) != c || !pf::sameColor(m->myColor, t->myColor)) continue;
      if (m->travelling()) why = "its block is still travelling";
      else if (heldByADoor(world, *m)) why = "a door is sending its block away";
      else if (carriedByAnArm(world, *m)) why = "an arm carries its block";
      else {
        why.clear();
        break;
      }
    }
    if (!why.empty())
      out.push_back("the level is cleared, but the target at " + cellText(c) + " holds no block that stays: " + why);
  }
  return out;
}

}  // namespace tomeli
