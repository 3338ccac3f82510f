/*
 * Start hides the connectors, then CallReveal, Reveal and LoadGameScene follow one another as
 * delayed calls.
 */
#include "feedback/name_effect.h"

namespace tomeli {

void NameEffect::start() {
  sizes.assign(connectors.size(), 0);
  for (size_t i = 0; i < connectors.size(); ++i) {
    if (!connectors[i]) continue;
    // The width must be saved first, since hiding sets x to 0.
    sizes[i] = connectors[i]->localScale.x;
    connectors[i]->localScale = hide;
  }
}

void NameEffect::CallReveal() {
  if (_audio) _audio->play();
  invoke("Reveal", 1.2f, [this] { Reveal(); });
}

void NameEffect::Reveal() {
  for (size_t i = 0; i < connectors.size() && i < sizes.size(); ++i)
    if (connectors[i]) world().tweens().scaleXTo(*connectors[i], sizes[i], 1.1f);
  // Counted from the start of the 1.1 s growth, so the full title stays for about 1.9 s.
  invoke("LoadGameScene", 3.0f, [this] { LoadGameScene(); });
}

void IntroCue::start() {
  invoke("CallReveal", delay, [this] {
    if (title) title->CallReveal();
  });
}

}  // namespace tomeli
