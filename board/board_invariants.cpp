#include "board/board_invariants.h"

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
  std::snprintf(buf, sizeof buf, "(%.9g, %.9g, %.9g)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return buf;
}

std::string blockName(const Movement& m, size_t index) {
  return "block " + std::to_string(index) + " (" + m.gameObject().name + ")";
}

}  // namespace

std::vector<std::string> boardAtRestViolations(const pf::World& world) {
  std::vector<std::string> out;
  const Controls* controls = world.findOne<Controls>();
  if (!controls) return out;

  const BoardGround ground(world);

  // The blocks neither appear nor vanish.
  std::vector<const Movement*> blocks;
  for (size_t i = 0; i < controls->blocks.size(); ++i) {
    const Movement* m = controls->blocks[i].get();
    if (!m || m->gameObject().destroyed())
      out.push_back("block " + std::to_string(i) + " has vanished");
    else if (!m->gameObject().activeInHierarchy())
      out.push_back(blockName(*m, i) + " is switched off");
    else
      blocks.push_back(m);
  }
  const size_t live = world.findAll<Movement>().size();
  if (live != controls->blocks.size())
    out.push_back(std::to_string(live) + " blocks on the board where the level started with " +
                  std::to_string(controls->blocks.size()));

  std::map<CellXZ, size_t> occupant;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Movement& m = *blocks[i];
    const std::string name = blockName(m, i);
    const pf::Vec3 p = m.transform().position();
    const CellXZ c = cellAt(p);
    if (p.x != static_cast<float>(c.first) || p.z != static_cast<float>(c.second) || p.y != 0.0f)
      out.push_back(name + " is off its cell: at " + numbers(p));
    if (!(m.transform().rotation() == pf::Quat::identity())) out.push_back(name + " is not upright");
    if (auto [it, fresh] = occupant.emplace(c, i); !fresh)
      out.push_back("block " + std::to_string(it->second) + " and " + name + " on one cell " + cellText(c));
    if (ground.closed(c)) out.push_back(name + " on an obstacle at " + cellText(c));
    else if (!ground.floor(c)) out.push_back(name + " outside the board at " + cellText(c));
    if (const pf::Color* path = ground.path(c); path && !pf::sameColor(*path, m.myColor))
      out.push_back(name + " on a colour path of another colour at " + cellText(c));
    if (m.travelling()) out.push_back(name + " is still travelling");
  }

  // Input open again: the coordinator counts every block steady and no device holds it.
  if (const GameManager* g = controls->_game.get(); !(g && g->win)) {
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

std::vector<std::string> clearViolations(const pf::World& world) {
  std::vector<std::string> out;
  const GameManager* game = world.findOne<GameManager>();
  if (!(game && game->win)) return out;
  for (const TargetPoint* t : world.findAll<TargetPoint>()) {
    const CellXZ c = cellAt(t->transform().position());
    std::string why = "no block of its colour on it";
    for (const Movement* m : world.findAll<Movement>()) {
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
