// Touches, the mouse and keys, fed once a frame by a front-end or a test.
#pragma once
#include <initializer_list>
#include <vector>

#include "platform/math.h"

namespace pf {

enum class TouchPhase { began, moved, stationary, ended, canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::began;
  Vec2 position{};  // pixels, x to the right, y up
};

// Key codes as the game's data names them.
enum class Key : int {
  Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
  A = 97, D = 100, Q = 113, S = 115, W = 119,
  UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
};

class Input {
 public:
  // What the game reads.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // A touch that is not there reads as cancelled, which never makes a gesture.
  Touch touch(int index) const {
    return index >= 0 && index < touchCount() ? touches_[static_cast<size_t>(index)]
                                              : Touch{-1, TouchPhase::canceled, {}};
  }
  bool mouseButtonDown(int button) const { return button >= 0 && button < 3 && down_[button]; }
  bool mouseButtonUp(int button) const { return button >= 0 && button < 3 && up_[button]; }
  bool mouseButton(int button) const { return button >= 0 && button < 3 && held_[button]; }
  Vec2 mousePosition() const { return mouse_; }
  bool keyDown(Key k) const;
  // Where the pointer is: the first touch, else the mouse.
  Vec2 pointerPosition() const { return touches_.empty() ? mouse_ : touches_.front().position; }

  // What a front-end or test feeds for the coming frame.
  // Into the kept list: feeding touches allocates nothing once it has room.
  void setTouches(std::initializer_list<Touch> touches) { touches_.assign(touches.begin(), touches.end()); }
  void setTouches(const std::vector<Touch>& touches) { touches_.assign(touches.begin(), touches.end()); }
  void addTouch(Touch t) { touches_.push_back(t); }
  void pressMouse(int button, Vec2 at);
  void releaseMouse(int button, Vec2 at);
  void moveMouse(Vec2 at) { mouse_ = at; }
  void pressKey(Key k) { keys_.push_back(k); }

  // End of frame: this frame's touches, button edges and key presses are gone.
  void endFrame();

 private:
  std::vector<Touch> touches_;
  bool down_[3] = {}, up_[3] = {}, held_[3] = {};
  Vec2 mouse_{};
  std::vector<Key> keys_;
};

}  // namespace pf
