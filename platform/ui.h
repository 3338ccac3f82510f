// User-interface controls: buttons, images and texts on screen rectangles.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace pf {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom left, y up
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// Anything on screen that the pointer can be over.
class Control : public Component {
 public:
  Rect rect;                  // laid out by the scene or the front-end
  bool raycastTarget = true;  // takes the pointer
};

class Image : public Control {
 public:
  std::string sprite;
  Color color = Color::white();
};

class Text : public Control {
 public:
  std::string text;
  Color color = Color::white();
  float fontSize = 28;
  Text() { raycastTarget = false; }
};

class Button : public Control {
 public:
  std::vector<std::function<void()>> onClick;
  bool interactable = true;
  Ref<Image> targetGraphic;

  // Runs the click actions directly, whatever the interactable flag or visibility says.
  void triggerClick();
  // A player's press: only an interactable button on an active object responds.
  bool press();
};

// Turns the pointer into button presses: a press that begins and ends on the same button
// presses it (touch 0, or the primary mouse button). One per scene.
class EventSystem : public Component {
 protected:
  void update() override;

 private:
  Ref<Button> pressed_;
};

// Is the pointer (first touch, else the mouse) over an active control that takes it? During
// a frame's update this is the answer as the frame began, so a control that a press switches
// off in this frame still counts for this frame, as the press was made on it.
bool isPointerOverControl(World& world);
bool isPointerOverControlNow(World& world);
// The button of the topmost active control under a screen point (the last made wins), if any.
Button* buttonAt(World& world, Vec2 p);

}  // namespace pf
