#include "app/solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "app/session.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board/target_point.h"
#include "devices/color_grabber.h"
#include "devices/move_cube.h"
#include "devices/portal.h"
#include "devices/rotator.h"
#include "feedback/design_effects.h"
#include "platform/render.h"

namespace tomeli {

namespace {

// Everything that decides later swipes, taken when the board is at rest.
struct BoardState {
  std::vector<pf::Vec3> blocks;      // world positions, by block
  std::vector<bool> charged;         // charge markers lit, by block
  std::vector<pf::Color> paths;      // gate colours, by path
  std::vector<pf::Color> changers;   // held colours, by changer
  std::vector<int> changerHolding;   // block index or -1
  std::vector<pf::Quat> rotations, targets;  // by rotator
  std::vector<bool> armed;           // by arm
  std::vector<bool> targetSet;       // by target
  std::vector<int> doorBlock;        // block registered on a door, or -1
  std::vector<uint8_t> doorFlags;    // hasBlock | ignore << 1
  std::vector<pf::Vec3> cubes;
};

// The live level's components, found once.
struct Board {
  Controls* controls = nullptr;
  GameManager* game = nullptr;
  std::vector<Movement*> blocks;
  std::vector<pf::MeshRenderer*> paths, rims;
  std::vector<ColorGrabber*> changers;
  std::vector<Rotator*> rotators;
  std::vector<RotatorArm*> arms;
  std::vector<TargetPoint*> targets;
  std::vector<Portal*> doors;
  std::vector<MoveCube*> cubes;

  explicit Board(Session& s) {
    pf::World& w = s.world();
    controls = s.controls();
    game = s.game();
    for (auto& b : controls->blocks) blocks.push_back(b.get());
    for (pf::GameObject* p : w.findAllWithTag("ColorPath")) {
      paths.push_back(p->getComponent<pf::MeshRenderer>());
      pf::Transform* rim = p->transform().find("Rim");
      rims.push_back(rim ? rim->gameObject().getComponent<pf::MeshRenderer>() : nullptr);
    }
    changers = w.findAll<ColorGrabber>();
    rotators = w.findAll<Rotator>();
    arms = w.findAll<RotatorArm>();
    targets = w.findAll<TargetPoint>();
    doors = w.findAll<Portal>();
    cubes = w.findAll<MoveCube>();
  }

  int blockIndex(const pf::GameObject* o) const {
    for (size_t i = 0; i < blocks.size(); ++i)
      if (&blocks[i]->gameObject() == o) return static_cast<int>(i);
    return -1;
  }

  BoardState save() const {
    BoardState s;
    for (Movement* m : blocks) {
      s.blocks.push_back(m->transform().position());
      s.charged.push_back(m->chargeDot && m->chargeDot->activeSelf());
    }
    for (pf::MeshRenderer* r : paths) s.paths.push_back(r && r->sharedMaterial ? r->sharedMaterial->color : pf::Color{});
    for (ColorGrabber* g : changers) {
      s.changers.push_back(g->currentMaterial ? g->currentMaterial->color : pf::Color{});
      s.changerHolding.push_back(blockIndex(g->holding()));
    }
    for (Rotator* r : rotators) {
      s.rotations.push_back(r->transform().rotation());
      s.targets.push_back(r->target());
    }
    for (RotatorArm* a : arms) s.armed.push_back(a->armed());
    for (TargetPoint* t : targets) s.targetSet.push_back(t->isSet);
    for (Portal* d : doors) {
      s.doorBlock.push_back(blockIndex(d->blockOnMe.get()));
      s.doorFlags.push_back(static_cast<uint8_t>(d->hasBlock | (d->ignore << 1)));
    }
    for (MoveCube* c : cubes) s.cubes.push_back(c->transform().position());
    return s;
  }

  void restore(const BoardState& s, pf::World& w) const {
    for (size_t i = 0; i < blocks.size(); ++i) {
      pf::Transform& t = blocks[i]->transform();
      t.setParent(&t.root(), true);
      t.setPosition(s.blocks[i]);
      t.setRotation(pf::Quat::identity());
      if (blocks[i]->chargeDot) blocks[i]->chargeDot->setActive(s.charged[i]);
    }
    for (size_t i = 0; i < paths.size(); ++i) {
      auto m = pf::makeMaterial("path", s.paths[i]);
      if (paths[i]) paths[i]->setMaterial(m);
      if (rims[i]) rims[i]->setMaterial(m);
    }
    for (size_t i = 0; i < changers.size(); ++i) {
      changers[i]->currentMaterial = pf::makeMaterial("changer", s.changers[i]);
      int h = s.changerHolding[i];
      changers[i]->setHolding(h >= 0 ? &blocks[static_cast<size_t>(h)]->gameObject() : nullptr);
    }
    for (size_t i = 0; i < rotators.size(); ++i) rotators[i]->restore(s.rotations[i], s.targets[i]);
    for (size_t i = 0; i < arms.size(); ++i) arms[i]->setArmed(s.armed[i]);
    for (size_t i = 0; i < targets.size(); ++i) targets[i]->isSet = s.targetSet[i];
    for (size_t i = 0; i < doors.size(); ++i) {
      int b = s.doorBlock[i];
      doors[i]->blockOnMe = b >= 0 ? &blocks[static_cast<size_t>(b)]->gameObject() : nullptr;
      doors[i]->hasBlock = s.doorFlags[i] & 1;
      doors[i]->ignore = s.doorFlags[i] & 2;
      doors[i]->holdingObject.reset();
    }
    for (size_t i = 0; i < cubes.size(); ++i) cubes[i]->transform().setPosition(s.cubes[i]);
    controls->steadyBlocks = controls->blockCount();
    controls->readyToMoveBlocks = controls->blockCount();
    controls->rotating = controls->teleporting = false;
    game->win = false;
    // The volumes touch what lies in them now, as if it had come to rest there.
    w.physics().seedContacts(w);
  }
};

// Quantised so that positions the game holds equal (within 1e-5) share a key in practice;
// blocks of one colour are interchangeable, so they are sorted.
std::string keyOf(const BoardState& s, const std::vector<Movement*>& blocks) {
  auto q = [](float v) { return static_cast<int64_t>(std::llround(static_cast<double>(v) * 1000.0)); };
  auto qc = [&](const pf::Color& c) { return std::to_string(q(c.r)) + "," + std::to_string(q(c.g)) + "," + std::to_string(q(c.b)); };
  std::vector<std::string> bs;
  for (size_t i = 0; i < blocks.size(); ++i)
    bs.push_back(qc(blocks[i]->myColor) + "@" + std::to_string(q(s.blocks[i].x)) + "," + std::to_string(q(s.blocks[i].y)) +
                 "," + std::to_string(q(s.blocks[i].z)) + (s.charged[i] ? "*" : ""));
  std::sort(bs.begin(), bs.end());
  std::string k;
  for (auto& b : bs) k += b + ";";
  k += "|";
  for (auto& c : s.paths) k += qc(c) + ";";
  k += "|";
  for (size_t i = 0; i < s.changers.size(); ++i) k += qc(s.changers[i]) + ":" + std::to_string(s.changerHolding[i]) + ";";
  k += "|";
  for (size_t i = 0; i < s.rotations.size(); ++i) {
    const pf::Quat& r = s.targets[i];
    k += std::to_string(q(r.x)) + "," + std::to_string(q(r.y)) + "," + std::to_string(q(r.z)) + "," + std::to_string(q(r.w)) + ";";
  }
  k += "|";
  for (bool a : s.armed) k += a ? '1' : '0';
  k += "|";
  for (bool t : s.targetSet) k += t ? '1' : '0';
  k += "|";
  for (size_t i = 0; i < s.doorBlock.size(); ++i) k += std::to_string(s.doorBlock[i]) + ":" + std::to_string(s.doorFlags[i]) + ";";
  k += "|";
  for (auto& c : s.cubes) k += std::to_string(q(c.x)) + "," + std::to_string(q(c.z)) + ";";
  return k;
}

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
  if (!board.controls || !board.game) {
    r.note = "the level has no coordinator";
    return finish(SolveResult::Outcome::gaveUp);
  }

  std::deque<Node> queue;
  std::unordered_set<std::string> seen;
  Node root{board.save(), ""};
  seen.insert(keyOf(root.state, board.blocks));
  queue.push_back(std::move(root));
  r.states = 1;
  const Directions order[] = {Directions::right, Directions::left, Directions::up, Directions::down};

  while (!queue.empty()) {
    Node node = std::move(queue.front());
    queue.pop_front();
    if (static_cast<int>(node.path.size()) >= limits.maxSwipes) continue;
    for (Directions d : order) {
      board.restore(node.state, s.world());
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
      if (!seen.insert(keyOf(child.state, board.blocks)).second) continue;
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
