#include "devices/portal.h"

#include <vector>

#include "board/controls.h"
#include "board/movement.h"
#include "devices/landing.h"
#include "feedback/audio_manager.h"
#include "board/tags.h"

namespace tomeli {

namespace {
pf::AudioSource* portalSource() {
  return AudioManager::instance ? AudioManager::instance->_portalSource.get() : nullptr;
}

// A block still sliding to the far door is taken there in time if it arrives before that
// door's answer: 0.4 s after the take, 0.2 s after the commit (less a few frames).
constexpr float kAnswerAfterTake = 0.35f, kAnswerAfterCommit = 0.15f;
}  // namespace

// A door sends a block only where it can land: the far door is free, or the block resting
// there trades places with it and this door's cell will be free for that one. Otherwise
// the block is not taken; it slides on, or rests on this door, as if the door were floor.
bool Portal::canSend(const pf::GameObject& block, bool taking) const {
  const float beforeAnswer = taking ? kAnswerAfterTake : kAnswerAfterCommit;
  if (!otherDoor || !otherDoorScript) return false;
  const pf::World& w = world();
  const CellXZ far = cellAt(otherDoor->position()), here = cellAt(transform().position());
  const Movement* m = block.getComponent<Movement>();
  if (!m) return false;
  // While the far door sends a block here, this door takes only the block in its way; and
  // a block an arm carries turns with it.
  if (taking && ((otherDoorScript->holdingObject && !mayStandOn(w, *m, here)) || carriedByAnArm(w, *m))) return false;
  auto there = boundFor(w, far, &block);
  if (there.empty()) return true;
  if (there.size() > 1) return false;
  // The block on the far door, or one that gets there before that door's answer, is sent
  // here by it.
  const Movement& y = *there.front();
  const Portal& farDoor = *otherDoorScript;
  if (carriedByAnArm(w, y)) return false;  // the far door would not take it
  if (y.travelling()) {
    if (cellAt(y.position) != far) return false;
    if (pf::distance(y.transform().position(), y.position) / y.travelSpeed() > beforeAnswer) return false;
  } else if (cellAt(y.transform().position()) != far) {
    return false;
  }
  if (farDoor.ignore || farDoor.isTeleporting || (farDoor.holdingObject && farDoor.holdingObject != &y.gameObject()))
    return false;
  return boundFor(w, here, &block, &y.gameObject()).empty();
}

// The teleport flag is one for the level: it stays set while another door still sends.
void Portal::letGoOfInput() {
  if (!_controls) return;
  for (const Portal* p : world().findAll<Portal>())
    if (p != this && p->busy()) return;
  _controls->teleporting = false;
}

void Portal::start() {
  if (pf::AudioSource* s = portalSource(); s && !s->isPlaying()) s->play();
}

void Portal::onDisable() {
  if (pf::AudioSource* s = portalSource(); s && s->isPlaying()) s->stop();
}

void Portal::switchVolume(bool on) {
  if (myCollider) myCollider->setEnabled(on);
}

void Portal::onTouchBegin(pf::Collider& other) {
  if (ignore || isTeleporting) return;
  if (other.gameObject().tag != kBlockTag) return;
  pf::GameObject* block = &other.gameObject();
  if (!(otherDoorScript && otherDoorScript->holdingObject == block)) {
    // One block at a time: the answer's volume switch reports a held block again, and a
    // second block taken meanwhile would cut the first one's send short.
    if (holdingObject || !canSend(*block, true)) return;
    if (_controls) _controls->teleporting = true;
    holdingObject = block;
    switchVolume(false);
    startRoutine(CheckBlockStay(), "CheckBlockStay");
    return;
  }
  // The block the partner is sending here.
  hasBlock = true;
  blockOnMe = block;
}

void Portal::onTouchEnd(pf::Collider& other) {
  if (isTeleporting) return;
  if (other.gameObject().tag != kBlockTag) return;
  pf::GameObject* block = &other.gameObject();
  if (holdingObject && holdingObject == block && !(otherDoorScript && otherDoorScript->holdingObject == block)) {
    holdingObject.reset();
    return;
  }
  hasBlock = false;
  blockOnMe.reset();
}

pf::Routine Portal::CheckBlockStay() {
  co_await pf::seconds(0.2f);
  // Things may have changed since the take (the far door took another block): a block that
  // can no longer land is let go, and taken again only once it can.
  if (holdingObject && !canSend(*holdingObject, false)) holdingObject.reset();
  if (!holdingObject) {
    // Let go of the board: otherwise the level's teleport flag and this volume would stay
    // as the take left them, and no swipe would ever be read again.
    letGoOfInput();
    switchVolume(true);
    co_return;
  }
  isTeleporting = true;
  if (otherDoorScript) otherDoorScript->startRoutine(otherDoorScript->CheckBlock(), "CheckBlock");
  currentBlockScript = holdingObject ? holdingObject->getComponent<Movement>() : nullptr;
  if (AudioManager::instance && !AudioManager::instance->portalPlaying) AudioManager::instance->PlayPortalIn();
  if (currentBlockScript) currentBlockScript->Shrink();
  switchVolume(false);

  co_await pf::seconds(0.25f);
  Teleport();

  co_await pf::seconds(0.2f);
  isTeleporting = false;
  holdingObject.reset();
  currentBlockScript.reset();
  letGoOfInput();
  if (otherDoorScript) otherDoorScript->ignore = false;
}

void Portal::Teleport() {
  if (holdingObject && otherDoor) holdingObject->transform().setPosition(otherDoor->position());
  // A block taken while it slid ends its slide here, not on its old end from here on.
  if (currentBlockScript && otherDoor && currentBlockScript->travelling()) currentBlockScript->position = otherDoor->position();
  if (currentBlockScript) currentBlockScript->Expand();
  switchVolume(true);
}

void Portal::CheckHasBlock() { startRoutine(CheckBlock(), "CheckBlock"); }

pf::Routine Portal::CheckBlock() {
  // Off and on: every block already lying in the volume is reported as a new touch.
  switchVolume(false);
  switchVolume(true);
  co_await pf::seconds(0.2f);
  if (hasBlock && blockOnMe && canSend(*blockOnMe, true)) {
    holdingObject = blockOnMe;
    hasBlock = false;
    blockOnMe.reset();
    if (_controls) _controls->teleporting = true;
    switchVolume(false);
    startRoutine(CheckBlockStay(), "CheckBlockStay");
  } else {
    ignore = true;
  }
}

}  // namespace tomeli
