#include "platform/ui.h"

#include "platform/world.h"

namespace pf {

void Button::triggerClick() {
  // Copy first: an action may change the list (or destroy this button).
  auto actions = onClick;
  for (auto& a : actions)
    if (a) a();
}

bool Button::press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  triggerClick();
  return true;
}

bool isPointerOverControl(World& world) {
  Vec2 p = world.input().pointerPosition();
  for (Control* c : world.findAll<Control>())
    if (c->enabled() && c->raycastTarget && c->rect.contains(p)) return true;
  return false;
}

Button* buttonAt(World& world, Vec2 p) {
  Button* hit = nullptr;
  for (Button* b : world.findAll<Button>())
    if (b->enabled() && b->rect.contains(p)) hit = b;
  return hit;
}

}  // namespace pf
