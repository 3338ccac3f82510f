#include "devices/rotator.h"

#include <cmath>

#include "board/controls.h"
#include "board/movement.h"
#include "feedback/audio_manager.h"
#include "feedback/haptic_effects.h"

namespace tomeli {

void Rotator::start() { targetRotation = transform().rotation(); }

void Rotator::CallRotation() {
  if (rotating) return;
  if (_controls) _controls->rotating = true;
  rotating = true;
  // On the right: a quarter turn about the rotator's own forward axis, added to the last
  // target rather than to where the rotation stands now.
  targetRotation = targetRotation * pf::Quat::angleAxis(90, {0, 0, 1});
  if (charge) charge->setActive(true);
  startRoutine(Rotate(), "Rotate");
}

pf::Routine Rotator::Rotate() {
  rotationStart.raise();
  co_await pf::seconds(0.25f);
  if (AudioManager::instance) AudioManager::instance->PlayRotate();
  if (HapticEffects::instance) HapticEffects::instance->PlayRotatorEffect();
  while (!pf::sameRotation(transform().rotation(), targetRotation)) {
    transform().setRotation(pf::nlerp(transform().rotation(), targetRotation, smooth * 10 * world().deltaTime()));
    co_await pf::nextFrame();
  }
  // The turn stops once it is close enough; it ends exactly on its quarter, so that what it
  // carried is let go on a cell.
  transform().setRotation(targetRotation);
  rotationComplete.raise();
  if (charge) charge->setActive(false);
  rotating = false;
  if (_controls) _controls->rotating = false;
}

void RotatorArm::onEnable() {
  _control = world().findOne<Controls>();
  if (_myRotator) {
    _myRotator->rotationComplete.subscribe(this, "RotationComplete", [this] { RotationComplete(); });
    _myRotator->rotationStart.subscribe(this, "RotationStart", [this] { RotationStart(); });
  }
  if (_control) _control->swiped.subscribe(this, "Swiped", [this] { Swiped(); });
}

void RotatorArm::onDisable() {
  if (_myRotator) {
    _myRotator->rotationComplete.unsubscribe(this, "RotationComplete");
    _myRotator->rotationStart.unsubscribe(this, "RotationStart");
  }
  if (_control) _control->swiped.unsubscribe(this, "Swiped");
}

void RotatorArm::onTouchBegin(pf::Collider& other) {
  if (other.gameObject().tag != "Block" || !blockMoved) return;
  if (_myCollider) _myCollider->setEnabled(false);
  if (!currentBlock) {
    currentBlock = &other.transform();
    pf::Vec3 arm = transform().position();
    currentBlock->setPosition({arm.x, 0, arm.z});
    currentBlock->setParent(&transform(), true);
    // A block caught while sliding across the arm ends its slide here: travelling on to its
    // old end, it would be carried round off the grid and could leave the board.
    if (auto* m = other.gameObject().getComponent<Movement>(); m && m->travelling())
      m->position = currentBlock->position();
  }
  if (_myRotator) _myRotator->CallRotation();
}

void RotatorArm::RotationStart() { startRoutine(PrepareRotation(), "PrepareRotation"); }

pf::Routine RotatorArm::PrepareRotation() {
  if (_myCollider) _myCollider->setEnabled(false);
  co_await pf::seconds(0.1f);
  // On again: a block lying on this arm is reported as a new touch and caught.
  if (_myCollider) _myCollider->setEnabled(true);
}

void RotatorArm::RotationComplete() {
  if (currentBlock) {
    currentBlock->setParent(&transform().root(), true);
    currentBlock->setRotation(pf::Quat::identity());
    // Carried round through float rotations, it lands a hair beside the cell it is on.
    const pf::Vec3 p = currentBlock->position();
    currentBlock->setPosition({std::round(p.x), 0, std::round(p.z)});
    currentBlock.reset();
    if (_myCollider) _myCollider->setEnabled(true);
  }
  blockMoved = false;
}

}  // namespace tomeli
