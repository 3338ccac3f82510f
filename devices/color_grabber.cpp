#include "devices/color_grabber.h"

#include "board/movement.h"
#include "devices/landing.h"
#include "feedback/audio_manager.h"
#include "board/tags.h"

namespace tomeli {

void ColorGrabber::onTouchBegin(pf::Collider& other) {
  if (other.gameObject().tag == kBlockTag) {
    holdingObject = &other.gameObject();
    holdingSince = world().time();
  }
  startRoutine(CheckBlockStay(), "CheckBlockStay");
}

void ColorGrabber::onTouchEnd(pf::Collider& other) {
  if (other.gameObject().tag == kBlockTag && holdingObject && holdingObject == &other.gameObject()) holdingObject.reset();
}

// A block an arm carries does not stay: it swings past the changer, or is carried off it.
// One that a turn sets down here stays from the moment the arm lets go of it.
bool ColorGrabber::holdingACarriedBlock() const {
  if (!holdingObject) return false;
  const auto* m = holdingObject->getComponent<Movement>();
  return m && carriedByAnArm(world(), *m);
}

// The block on the changer has touched it for a whole stay check's wait (a frame's rounding
// aside).
bool ColorGrabber::holdingAStayingBlock() const {
  return holdingObject && world().time() - holdingSince >= 0.2 - 1e-3;
}

pf::Routine ColorGrabber::CheckBlockStay() {
  co_await pf::seconds(0.2f);
  if (holdingACarriedBlock()) {
    while (holdingACarriedBlock()) co_await pf::nextFrame();
    co_await pf::seconds(0.2f);
  }
  if (!holdingAStayingBlock()) co_return;
  auto* block = holdingObject->getComponent<Movement>();
  if (!block || carriedByAnArm(world(), *block)) co_return;
  pf::Color held = currentMaterial ? currentMaterial->color : pf::Color{};
  if (!currentMaterial || !pf::sameColor(block->myColor, held)) {
    if (block->myMesh) currentMaterial = block->myMesh->material();
    ChangeColor();
  }
}

void ColorGrabber::ChangeColor() {
  if (AudioManager::instance) AudioManager::instance->PlayColorChange();
  for (auto& drop : colorDrops) {
    if (!drop) continue;
    if (auto* r = drop->getComponent<pf::MeshRenderer>()) r->setMaterial(currentMaterial);
    // A drop still in flight keeps flying and delivers whatever is held when it lands.
    drop->setActive(true);
  }
}

void ColorDrops::onEnable() {
  transform().localPosition = {};
  startRoutine(Travel(), "Travel");
}

pf::Routine ColorDrops::Travel() {
  float t = 0;
  do {
    t += 2 * world().deltaTime();
    if (target) transform().setPosition(pf::lerp(transform().position(), target->position(), t));
    co_await pf::nextFrame();
  } while (t < 1);
  pf::MaterialPtr m = _colorGrabber ? _colorGrabber->currentMaterial : nullptr;
  if (colorPath) colorPath->setMaterial(m);
  if (colorBlocker) colorBlocker->setMaterial(m);
  if (AudioManager::instance) AudioManager::instance->PlayColorChangeEffect();
  if (colorPath)
    world().tweens().punchScale(colorPath->transform(), {0.1f, 0.1f, 0.1f}, 0.12f, 1, 1, [this] { Disable(); });
  else
    Disable();
}

}  // namespace tomeli
