#include "devices/portal.h"

#include "board/controls.h"
#include "board/movement.h"
#include "feedback/audio_manager.h"
#include "board/tags.h"

namespace tomeli {

namespace {
pf::AudioSource* portalSource() {
  return AudioManager::instance ? AudioManager::instance->_portalSource.get() : nullptr;
}
}  // namespace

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
  if (!holdingObject) {
    // Let go of the board: otherwise the level's teleport flag and this volume would stay
    // as the take left them, and no swipe would ever be read again.
    if (_controls) _controls->teleporting = false;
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
  if (_controls) _controls->teleporting = false;
  holdingObject.reset();
  currentBlockScript.reset();
  if (otherDoorScript) otherDoorScript->ignore = false;
}

void Portal::Teleport() {
  if (holdingObject && otherDoor) holdingObject->transform().setPosition(otherDoor->position());
  if (currentBlockScript) currentBlockScript->Expand();
  switchVolume(true);
}

void Portal::CheckHasBlock() { startRoutine(CheckBlock(), "CheckBlock"); }

pf::Routine Portal::CheckBlock() {
  // Off and on: every block already lying in the volume is reported as a new touch.
  switchVolume(false);
  switchVolume(true);
  co_await pf::seconds(0.2f);
  if (hasBlock) {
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
