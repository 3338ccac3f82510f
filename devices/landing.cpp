#include "devices/landing.h"

#include "board/movement.h"
#include "devices/portal.h"
#include "devices/rotator.h"

namespace tomeli {

bool mayStandOn(const pf::World& w, const Movement& m, CellXZ cell) {
  // A block a door holds lands on the far door, or is let go at the end of its slide; once
  // the send has begun, only the far door.
  for (const Portal* p : w.findAll<Portal>())
    if (p->holdingObject == &m.gameObject() && p->otherDoor) {
      if (cellAt(p->otherDoor->position()) == cell) return true;
      if (p->teleportingNow()) return false;
    }
  // A carried block lands where the turn takes its arm, or, until the swing begins, may be
  // put down where it was caught.
  for (const RotatorArm* a : w.findAll<RotatorArm>())
    if (a->currentBlock == &m.transform() && a->_myRotator) {
      if (cellAt(a->_myRotator->landingOf(a->transform().position())) == cell) return true;
      if (a->_myRotator->swinging()) return false;
    }
  return cellAt(m.travelling() ? m.position : m.transform().position()) == cell;
}

bool heldByADoor(const pf::World& w, const Movement& m) {
  for (const Portal* p : w.findAll<Portal>())
    if (p->holdingObject == &m.gameObject()) return true;
  return false;
}

bool carriedByAnArm(const pf::World& w, const Movement& m) {
  for (const RotatorArm* a : w.findAll<RotatorArm>())
    if (a->currentBlock == &m.transform()) return true;
  return false;
}

bool blocksMayStillMove(const pf::World& w) {
  bool devices = false;
  for (const Portal* p : w.findAll<Portal>()) {
    if (p->busy()) return true;
    devices = true;
  }
  for (const RotatorArm* a : w.findAll<RotatorArm>()) {
    if (a->currentBlock) return true;
    devices = true;
  }
  for (const Rotator* r : w.findAll<Rotator>())
    if (r->turning()) return true;
  if (devices)
    for (const Movement* m : w.findAll<Movement>())
      if (m->travelling()) return true;
  return false;
}

std::vector<Movement*> boundFor(const pf::World& w, CellXZ cell, const pf::GameObject* a, const pf::GameObject* b) {
  std::vector<Movement*> out;
  for (Movement* m : w.findAll<Movement>())
    if (&m->gameObject() != a && &m->gameObject() != b && mayStandOn(w, *m, cell)) out.push_back(m);
  return out;
}

}  // namespace tomeli
