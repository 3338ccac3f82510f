/*
 * Gives child objects random colours at start, and tumbles an object at random rates that are
 * redrawn about every two seconds.
 */
#include "feedback/decorations.h"

#include "platform/render.h"

namespace tomeli {

void RandomColor::start() {
  pf::Random& rng = world().random();
  for (pf::Transform* child : transform().children()) {
    auto* r = child->gameObject().getComponent<pf::MeshRenderer>();
    if (!r) continue;  // nothing to colour; the draws are skipped too
    // Separate initialisers run in order; as arguments of one call their order would be open.
    float red = rng.value(), green = rng.value(), blue = rng.value();
    pf::Color c{red, green, blue, 1};
    r->setColorOverride("_MainColor", c);
    r->setColorOverride("_AmbinetColor", c);
  }
}

void RandomRotate::Draw() {
  pf::Random& rng = world().random();
  float x = rng.range(0, 360), y = rng.range(0, 360), z = rng.range(0, 360);
  targetRot = {x, y, z};
}

void RandomRotate::start() { Draw(); }

void RandomRotate::update() {
  timer += world().deltaTime();
  if (timer >= 2) {
    timer = 0;
    Draw();
  }
  // `targetRot` serves as a rate, not a pose: 90 at speed 0.5 turns 45 a second.
  transform().rotate(targetRot * speed * world().deltaTime());
}

}  // namespace tomeli
