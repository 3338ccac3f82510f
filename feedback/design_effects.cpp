/*
 * Start collects the tagged parts once, and PlayEffect punches them in the chosen style, then
 * ignores calls until the delayed GetReady sets ready again.
 */
#include "feedback/design_effects.h"

namespace tomeli {

void DesignEffects::start() {
  parts.clear();
  for (pf::GameObject* o : world().findAllWithTag("Design")) parts.push_back(o);
}

void DesignEffects::PlayEffect() {
  if (!ready) return;
  if (_style == DesignStyle::scale) {
    ready = false;
    ScalePunchEffect();
    invoke("GetReady", 0.85f, [this] { GetReady(); });
  } else if (_style == DesignStyle::slide) {
    ready = false;
    SlideEffect();
    invoke("GetReady", 0.35f, [this] { GetReady(); });
  }
}

void DesignEffects::SlideEffect() {
  // Up and down move the parts along z, not y.
  pf::Vec3 punch;
  switch (_direction) {
    case Directions::right: punch = {0.1f, 0, 0}; break;
    case Directions::left: punch = {-0.1f, 0, 0}; break;
    case Directions::up: punch = {0, 0, 0.1f}; break;
    case Directions::down: punch = {0, 0, -0.1f}; break;
  }
  for (auto& p : parts)
    if (p) world().tweens().punchPosition(p->transform(), punch, 0.3f, 2, 1, false);
}

void DesignEffects::ScalePunchEffect() {
  // With the default punchSize of 0.12 the punch is -0.12 on each axis; the minus sign makes the
  // parts shrink instead of grow.
  for (auto& p : parts)
    if (p) world().tweens().punchScale(p->transform(), pf::Vec3{-1, -1, -1} * punchSize, 0.8f, 2, 1);
}

}  // namespace tomeli
