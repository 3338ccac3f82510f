// Turns fingers (real touches, or the mouse delivered as a touch) into the engine's
// touches, one frame at a time, so that the game's own recogniser sees every press: a
// finger that goes down and up between two frames still begins in one frame and ends in
// the next, at the places where it was pressed and released.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/input.h"

namespace tomeli::window {

struct FingerEvent {
  enum class Kind { down, move, up, cancel };
  int64_t finger = 0;
  Kind kind = Kind::down;
  pf::Vec2 at{};  // layout pixels, y up
};

class PointerFeed {
 public:
  void push(const FingerEvent& e);
  // A swipe made for the player (arrow keys): a finger of its own, down now and up next.
  void swipe(pf::Vec2 from, pf::Vec2 to);
  // The touches of the coming frame, oldest finger first; call once a frame.
  std::vector<pf::Touch> next();
  // Presses or releases still to be delivered.
  bool pending() const;
  bool anyDown() const { return !fingers_.empty(); }

 private:
  struct Finger {
    int64_t key = 0;
    int id = 0;  // the engine's finger id
    std::deque<FingerEvent> queue;
    pf::Vec2 at{}, reported{};
    bool delivered = false;  // its press has reached the game
    bool released = false;   // its release (or cancel) is queued
    bool done = false;       // its end has reached the game
  };
  Finger* find(int64_t key);
  int freeId() const;
  std::vector<Finger> fingers_;
  int64_t nextSynthetic_ = -1000000;
};

}  // namespace tomeli::window
