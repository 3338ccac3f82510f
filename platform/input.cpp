/*
 * A press or release sets both a one-frame edge and the lasting held state; endFrame clears edges,
 * touches and keys but keeps held buttons.
 */
#include "platform/input.h"

#include <algorithm>

namespace pf {

bool Input::keyDown(Key k) const { return std::find(keys_.begin(), keys_.end(), k) != keys_.end(); }

void Input::pressMouse(int button, Vec2 at) {
  // The position updates even for an ignored button.
  mouse_ = at;
  if (button < 0 || button >= 3) return;
  down_[button] = true;
  held_[button] = true;
}

void Input::releaseMouse(int button, Vec2 at) {
  mouse_ = at;
  if (button < 0 || button >= 3) return;
  up_[button] = true;
  held_[button] = false;
}

void Input::endFrame() {
  touches_.clear();
  for (int i = 0; i < 3; ++i) down_[i] = up_[i] = false;
  keys_.clear();
}

}  // namespace pf
