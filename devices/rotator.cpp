#include "devices/rotator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/board_ground.h"
#include "board/controls.h"
#include "board/movement.h"
#include "devices/landing.h"
#include "feedback/audio_manager.h"
#include "feedback/haptic_effects.h"
#include "board/tags.h"

namespace tomeli {

namespace {

pf::Vec3 centreOf(CellXZ c) { return {static_cast<float>(c.first), 0, static_cast<float>(c.second)}; }

// A block caught as it slid stops on the arm; the blocks queued behind it in its line would
// slide on through it, so they stop in front of it instead, one behind another.
void stopTheQueueBehind(pf::World& w, const Movement& caught, pf::Vec3 cell) {
  const pf::Vec3 u = unitOf(caught.direction());
  auto along = [&](pf::Vec3 p) { return pf::dot(p, u); };
  auto across = [&](pf::Vec3 p) { return std::lround(pf::dot(p, {u.z, 0, u.x})); };
  std::vector<Movement*> behind;
  for (Movement* m : w.findAll<Movement>())
    if (m != &caught && m->travelling() && m->direction() == caught.direction() &&
        across(m->transform().position()) == across(cell) && along(m->transform().position()) < along(cell))
      behind.push_back(m);
  std::sort(behind.begin(), behind.end(), [&](Movement* a, Movement* b) {
    return along(a->transform().position()) > along(b->transform().position());
  });
  const BoardGround ground(w);
  float k = 1;
  for (Movement* m : behind) {
    if (along(m->position) < along(cell) - k + 0.5f) break;
    while (ground.path(cellAt(cell - u * k)) && k < 20) ++k;
    m->position = cell - u * k;
    ++k;
  }
}

}  // namespace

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
  swinging_ = true;
  LetGoWhatCannotLand();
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
  swinging_ = false;
  if (charge) charge->setActive(false);
  rotating = false;
  if (_controls) _controls->rotating = false;
}

pf::Vec3 Rotator::landingOf(pf::Vec3 onArm) const {
  const pf::Vec3 hub = transform().position();
  return hub + (targetRotation * transform().rotation().inverse()) * (onArm - hub);
}

// A turn carries only what can land: a block whose arm would set it down on a closed cell,
// off the board, on a path, or where another block will stand is put down where it was
// caught before the swing, and the turn goes on with the rest.
void Rotator::LetGoWhatCannotLand() {
  pf::World& w = world();
  std::vector<RotatorArm*> carrying;
  for (RotatorArm* a : w.findAll<RotatorArm>())
    if (a->_myRotator == this && a->currentBlock) carrying.push_back(a);
  const BoardGround ground(w);
  auto carried = [&](const Movement* m) {
    return std::any_of(carrying.begin(), carrying.end(), [&](RotatorArm* a) { return a->currentBlock == &m->transform(); });
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (RotatorArm* a : carrying) {
      if (!a->currentBlock) continue;
      const CellXZ to = cellAt(landingOf(a->transform().position()));
      bool free = ground.restable(to);
      for (const Movement* m : boundFor(w, to))
        free = free && carried(m);
      if (free) continue;
      a->letGo();
      changed = true;
    }
  }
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
  if (other.gameObject().tag != kBlockTag || !blockMoved) return;
  // Once the swing has begun, where every carried block lands is settled: nothing more is
  // caught. Nor is a block over a cell it may not rest on (a path), where a let-go would
  // leave it.
  if (_myRotator && _myRotator->swinging()) return;
  const CellXZ here = cellAt(transform().position());
  if (!BoardGround(world()).restable(here)) return;
  // A block a door is about to send, or another arm carries, is not caught.
  auto* caught = other.gameObject().getComponent<Movement>();
  if (caught && currentBlock != &other.transform() && (heldByADoor(world(), *caught) || carriedByAnArm(world(), *caught)))
    return;
  if (_myCollider) _myCollider->setEnabled(false);
  if (!currentBlock) {
    currentBlock = &other.transform();
    // On the arm's cell exactly: the arm itself may stand a hair off it after earlier turns.
    const pf::Vec3 cell = centreOf(here);
    currentBlock->setPosition(cell);
    currentBlock->setParent(&transform(), true);
    // A block caught while sliding across the arm ends its slide here: travelling on to its
    // old end, it would be carried round off the grid and could leave the board.
    if (caught && caught->travelling()) {
      caught->position = cell;
      stopTheQueueBehind(world(), *caught, cell);
    }
  }
  if (_myRotator) _myRotator->CallRotation();
}

void RotatorArm::letGo() {
  if (!currentBlock) return;
  currentBlock->setParent(&transform().root(), true);
  currentBlock->setRotation(pf::Quat::identity());
  currentBlock->setPosition(centreOf(cellAt(currentBlock->position())));
  currentBlock.reset();
}

void RotatorArm::RotationStart() { startRoutine(PrepareRotation(), "PrepareRotation"); }

pf::Routine RotatorArm::PrepareRotation() {
  if (_myCollider) _myCollider->setEnabled(false);
  co_await pf::seconds(0.1f);
  // On again: a block lying on this arm is reported as a new touch and caught.
  if (_myCollider) _myCollider->setEnabled(true);
}

// The released block stands on the cell the turn took it to, exactly, not the hair off it
// where the turn's easing stops. The volume comes on again also for an arm whose block was
// put down before the swing.
void RotatorArm::RotationComplete() {
  const bool caught = _myCollider && !_myCollider->enabled();
  letGo();
  if (caught) _myCollider->setEnabled(true);
  blockMoved = false;
}

}  // namespace tomeli
