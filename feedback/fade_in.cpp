/*
 * Enabling starts a routine that sets the sprite's alpha to elapsed time over duration.
 */
#include "feedback/fade_in.h"

namespace tomeli {

void FadeIn::onEnable() { startRoutine(Rise(), "Rise"); }

pf::Routine FadeIn::Rise() {
  auto* sprite = getComponent<pf::SpriteRenderer>();
  if (!sprite) co_return;
  float t = 0;
  sprite->color.a = 0;
  while (t < duration) {
    co_await pf::nextFrame();
    t += world().deltaTime();
    // The last step can overshoot, so alpha is pinned to 1.
    sprite->color.a = t >= duration ? 1.0f : t / duration;
  }
}

}  // namespace tomeli
