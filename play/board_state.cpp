/*
 * Copies a level's resting state out of its live components and writes it back, so that a search
 * can jump between positions without replaying moves. The constructor collects the components
 * once; from then on an index into a BoardState vector means the same component when saving,
 * restoring and making keys. Links to blocks are kept as indices into blocks_, with -1 for none,
 * so a state holds no pointers. Restoring needs valid() to hold, and a state must satisfy fits(),
 * because restore and key index the vectors without checking their lengths.
 */
#include "play/board_state.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "play/session.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board/target_point.h"
#include "devices/color_grabber.h"
#include "devices/move_cube.h"
#include "devices/portal.h"
#include "devices/rotator.h"
#include "platform/render.h"

namespace tomeli {

Board::Board(Session& s) : Board(s.world()) {}

// The world's searches see active objects only, so a piece switched off at this moment stays out
// of every later save and restore. The lists hold plain pointers: a board must not be used after
// its level is gone.
Board::Board(pf::World& w) : world_(&w) {
  controls_ = w.findOne<Controls>();
  game_ = w.findOne<GameManager>();
  if (controls_)
    for (auto& b : controls_->blocks) blocks_.push_back(b.get());
  for (pf::GameObject* p : w.findAllWithTag("ColorPath")) {
    paths_.push_back(p->getComponent<pf::MeshRenderer>());
    // rims_ gets an entry for each path, null when there is no such child, so that rims_[i]
    // belongs to paths_[i].
    pf::Transform* rim = p->transform().find("Rim");
    rims_.push_back(rim ? rim->gameObject().getComponent<pf::MeshRenderer>() : nullptr);
  }
  changers_ = w.findAll<ColorGrabber>();
  rotators_ = w.findAll<Rotator>();
  arms_ = w.findAll<RotatorArm>();
  targets_ = w.findAll<TargetPoint>();
  doors_ = w.findAll<Portal>();
  cubes_ = w.findAll<MoveCube>();
}

// Matches by object address, so null and an object that is not a block both give -1.
int Board::blockIndex(const void* o) const {
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (&blocks_[i]->gameObject() == o) return static_cast<int>(i);
  return -1;
}

BoardState Board::save() const {
  BoardState s;
  saveInto(s);
  return s;
}

void Board::saveInto(BoardState& s) const {
  s.blocks.clear();
  s.charged.clear();
  s.paths.clear();
  s.changers.clear();
  s.changerHolding.clear();
  s.rotations.clear();
  s.targets.clear();
  s.armed.clear();
  s.targetSet.clear();
  // Resized where the others are cleared: clearing the outer vector would destroy the inner lists
  // and the storage they reuse below.
  s.targetInside.resize(targets_.size());
  s.doorBlock.clear();
  s.doorFlags.clear();
  s.cubes.clear();
  for (Movement* m : blocks_) {
    s.blocks.push_back(m->transform().position());
    s.charged.push_back(m->chargeDot && m->chargeDot->activeSelf());
  }
  // A path without a renderer or material still takes an entry, with the default colour, to keep
  // the indices in step.
  for (pf::MeshRenderer* r : paths_) s.paths.push_back(r && r->sharedMaterial ? r->sharedMaterial->color : pf::Color{});
  for (ColorGrabber* g : changers_) {
    s.changers.push_back(g->currentMaterial ? g->currentMaterial->color : pf::Color{});
    s.changerHolding.push_back(blockIndex(g->holding()));
  }
  for (Rotator* r : rotators_) {
    s.rotations.push_back(r->transform().rotation());
    s.targets.push_back(r->target());
  }
  for (RotatorArm* a : arms_) s.armed.push_back(a->armed());
  for (size_t i = 0; i < targets_.size(); ++i) {
    s.targetSet.push_back(targets_[i]->isSet);
    std::vector<int>& inside = s.targetInside[i];
    inside.clear();
    // Null references are skipped; an object missing from blocks_ is stored as -1, which restore
    // passes over.
    for (auto& m : targets_[i]->blocksInside())
      if (m) inside.push_back(blockIndex(&m->gameObject()));
  }
  for (Portal* d : doors_) {
    s.doorBlock.push_back(blockIndex(d->blockOnMe.get()));
    // Bit 0 is hasBlock and bit 1 is ignore: both set give 3, ignore alone gives 2.
    s.doorFlags.push_back(static_cast<uint8_t>(d->hasBlock | (d->ignore << 1)));
  }
  for (MoveCube* c : cubes_) s.cubes.push_back(c->transform().position());
}

void Board::restore(const BoardState& s) const {
  pf::World& w = *world_;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    pf::Transform& t = blocks_[i]->transform();
    // Each block leaves any nearer parent before its pose is set. The rotators are turned further
    // down, and a block still parented under one would be carried away from its saved position.
    t.setParent(&t.root(), true);
    t.setPosition(s.blocks[i]);
    t.setRotation(pf::Quat::identity());
    if (blocks_[i]->chargeDot) blocks_[i]->chargeDot->setActive(s.charged[i]);
  }
  for (size_t i = 0; i < paths_.size(); ++i) {
    // The rim takes the path's colour, as no colour of its own is saved.
    auto m = pf::makeMaterial("path", s.paths[i]);
    if (paths_[i]) paths_[i]->setMaterial(m);
    if (rims_[i]) rims_[i]->setMaterial(m);
  }
  for (size_t i = 0; i < changers_.size(); ++i) {
    changers_[i]->currentMaterial = pf::makeMaterial("changer", s.changers[i]);
    int h = s.changerHolding[i];
    changers_[i]->setHolding(h >= 0 ? &blocks_[static_cast<size_t>(h)]->gameObject() : nullptr);
  }
  for (size_t i = 0; i < rotators_.size(); ++i) rotators_[i]->restore(s.rotations[i], s.targets[i]);
  for (size_t i = 0; i < arms_.size(); ++i) arms_[i]->setArmed(s.armed[i]);
  for (size_t i = 0; i < targets_.size(); ++i) {
    targets_[i]->isSet = s.targetSet[i];
    std::vector<pf::Ref<Movement>> inside;
    for (int b : s.targetInside[i])
      if (b >= 0) inside.push_back(blocks_[static_cast<size_t>(b)]);
    targets_[i]->restoreInside(std::move(inside));
  }
  for (size_t i = 0; i < doors_.size(); ++i) {
    int b = s.doorBlock[i];
    doors_[i]->blockOnMe = b >= 0 ? &blocks_[static_cast<size_t>(b)]->gameObject() : nullptr;
    doors_[i]->hasBlock = s.doorFlags[i] & 1;
    doors_[i]->ignore = s.doorFlags[i] & 2;
    // Not part of the state, so it is cleared instead of being left over from the position before.
    doors_[i]->holdingObject.reset();
  }
  for (size_t i = 0; i < cubes_.size(); ++i) cubes_[i]->transform().setPosition(s.cubes[i]);
  // A state is saved at rest, so all blocks count as steady and ready, and flags left by the
  // position before are reset.
  controls_->steadyBlocks = controls_->blockCount();
  controls_->readyToMoveBlocks = controls_->blockCount();
  controls_->rotating = controls_->teleporting = false;
  game_->win = false;
  // The volumes touch what lies in them now, as if it had come to rest there.
  w.physics().seedContacts(w);
}

// Compares lengths only. Block indices are not checked, nor is the length of each target's inner
// list, which varies between states.
bool Board::fits(const BoardState& s) const {
  return s.blocks.size() == blocks_.size() && s.charged.size() == blocks_.size() && s.paths.size() == paths_.size() &&
         s.changers.size() == changers_.size() && s.changerHolding.size() == changers_.size() &&
         s.rotations.size() == rotators_.size() && s.targets.size() == rotators_.size() &&
         s.armed.size() == arms_.size() && s.targetSet.size() == targets_.size() &&
         s.targetInside.size() == targets_.size() && s.doorBlock.size() == doors_.size() &&
         s.doorFlags.size() == doors_.size() && s.cubes.size() == cubes_.size();
}

// Quantised to 1e-3 so that positions the game holds equal (within 1e-5) share a key. Each
// number goes in as its eight bytes: every part has a fixed count for the level, so two keys
// are equal exactly when their numbers are.
std::string Board::key(const BoardState& s) const {
  // Rounds to the nearest thousandth: 1.2341 and 1.23411 both become 1234.
  auto q = [](float v) { return static_cast<long long>(std::llround(static_cast<double>(v) * 1000.0)); };
  std::string k;
  // The bytes go in as the machine orders them and may be zero, so a key must be handled by its
  // length, not as a C string.
  auto put = [&](long long v) { k.append(reinterpret_cast<const char*>(&v), sizeof v); };
  auto putColour = [&](const pf::Color& c) {
    put(q(c.r));
    put(q(c.g));
    put(q(c.b));
  };
  // Blocks of one colour swap freely: sorted, so the order of the blocks is no part of it.
  using Entry = std::array<long long, 7>;
  // Colour, position, then charge. Two blocks of one colour at x = 1 and x = 2 give the same
  // sorted entries whichever stands where. The colour is read from the live block, since the state
  // does not hold it.
  std::vector<Entry> bs;
  bs.reserve(blocks_.size());
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const pf::Color& c = blocks_[i]->myColor;
    bs.push_back({q(c.r), q(c.g), q(c.b), q(s.blocks[i].x), q(s.blocks[i].y), q(s.blocks[i].z), s.charged[i] ? 1 : 0});
  }
  std::sort(bs.begin(), bs.end());
  // The exact final size, so the appends below do not reallocate. Two blocks and one path alone
  // need 8 * (14 + 3) = 136 bytes.
  k.reserve(8 * (7 * bs.size() + 3 * s.paths.size() + 4 * s.changers.size() + 4 * s.targets.size() +
                 2 * s.doorBlock.size() + 2 * s.cubes.size()) + s.armed.size() + s.targetSet.size());
  for (const Entry& e : bs)
    for (long long v : e) put(v);
  for (auto& c : s.paths) putColour(c);
  for (size_t i = 0; i < s.changers.size(); ++i) {
    putColour(s.changers[i]);
    put(s.changerHolding[i]);
  }
  // Only the target orientation goes in; states that differ just in s.rotations share a key.
  for (auto& r : s.targets) {
    put(q(r.x));
    put(q(r.y));
    put(q(r.z));
    put(q(r.w));
  }
  for (bool a : s.armed) k += a ? '1' : '0';
  for (bool t : s.targetSet) k += t ? '1' : '0';
  for (size_t i = 0; i < s.doorBlock.size(); ++i) {
    put(s.doorBlock[i]);
    put(s.doorFlags[i]);
  }
  // Height is left out, so cubes that differ only in y give the same key.
  for (auto& c : s.cubes) {
    put(q(c.x));
    put(q(c.z));
  }
  return k;
}

}  // namespace tomeli
