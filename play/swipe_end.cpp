/*
 * Decides when a played swipe can no longer change the board. It asks the controls first, then
 * goes through the running routines, the pending timed calls and the running tweens, and lets only
 * listed look-and-feel entries pass; settle() steps the session until that test holds or the time
 * is up.
 */
#include "play/swipe_end.h"

#include <algorithm>
#include <typeinfo>

#include "play/session.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "feedback/audio_manager.h"
#include "feedback/design_effects.h"
#include "feedback/haptic_effects.h"
#include "board/tags.h"

namespace tomeli {

SwipeEnd::SwipeEnd(Session& s) : session_(&s), controls_(s.controls()), game_(s.game()) {
  if (Controls* c = controls_)
    for (auto& b : c->blocks)
      if (b && b->myBlock) visuals_.push_back(b->myBlock.get());
}

bool SwipeEnd::won() const { return game_ && game_->win; }

bool SwipeEnd::reached() const {
  // A win counts at once, whatever still runs. Without controls nothing else can make this true,
  // so settle() then uses up its whole time.
  if (won()) return true;
  Controls* c = controls_;
  if (!c || !c->atRest()) return false;
  pf::World& w = session_->world();
  bool busy = false;
  w.forEachRoutine([&](const pf::Component* owner, const std::string& name) {
    const auto& type = typeid(*owner);
    // typeid matches the exact class, and an entry not named here counts as busy, so a new purely
    // visual routine must be added.
    const bool feel = type == typeid(HapticEffects) || (type == typeid(Movement) && name == "ShakeIt");
    busy = busy || !feel;
  });
  if (busy) return false;
  w.clock().forEachPending([&](const pf::Component* owner, const std::string& name) {
    const auto& type = typeid(*owner);
    const bool feel = (type == typeid(DesignEffects) && name == "GetReady") ||
                      (type == typeid(AudioManager) && name == "PlayPortalOut");
    busy = busy || !feel;
  });
  if (busy) return false;
  w.tweens().forEachRunning([&](const pf::Transform& t, bool hasDoneStep) {
    // A completion step may run game code, so such a tween keeps the swipe open even on a block's
    // visible child.
    const bool look = !hasDoneStep && (t.gameObject().tag == kDesignTag ||
                                       std::find(visuals_.begin(), visuals_.end(), &t) != visuals_.end());
    busy = busy || !look;
  });
  return !busy;
}

bool SwipeEnd::settle(double maxSeconds) {
  pf::World& w = session_->world();
  const double until = w.time() + maxSeconds;
  while (w.time() < until) {
    if (reached()) return true;
    session_->step();
  }
  return false;
}

}  // namespace tomeli
