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

void EventSystem::update() {
  Input& in = world().input();
  bool began = false, ended = false;
  Vec2 at{};
  if (in.touchCount() > 0) {
    Touch t = in.touch(0);
    began = t.phase == TouchPhase::began;
    ended = t.phase == TouchPhase::ended;
    at = t.position;
  } else {
    began = in.mouseButtonDown(0);
    ended = in.mouseButtonUp(0);
    at = in.mousePosition();
  }
  if (began) pressed_ = buttonAt(world(), at);
  if (!ended) return;
  Button* b = buttonAt(world(), at);
  if (b && pressed_ == b) b->press();
  pressed_.reset();
}

bool isPointerOverControl(World& world) {
  bool over = false;
  if (world.pointerSnapshot(over)) return over;
  return isPointerOverControlNow(world);
}

// Once a frame: the registered controls, cheap tests before the walk up the parents.
bool isPointerOverControlNow(World& world) {
  Vec2 p = world.input().pointerPosition();
  for (Control* c : world.controls())
    if (c->enabled() && c->raycastTarget && c->rect.contains(p) && c->gameObject().activeInHierarchy()) return true;
  return false;
}

Button* buttonAt(World& world, Vec2 p) {
  // The topmost control under the point takes it: a panel's background hides what is below.
  Control* top = nullptr;
  for (Control* c : world.findAll<Control>())
    if (c->enabled() && c->raycastTarget && c->rect.contains(p)) top = c;
  return top ? top->gameObject().getComponent<Button>() : nullptr;
}

}  // namespace pf
