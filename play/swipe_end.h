// Where the solver may stop playing a swipe: the board is logically at rest. Every block is
// steady, no rotator turns and no door sends, and nothing is left waiting that can still
// change the board (a target's stay check, a win check, a door's or changer's routine, a drop
// in flight, a tween with a completion step). What may still run is only what the player sees
// or feels: a block's shake and arrival punch, the board jolt, haptic patterns, the portal-out
// sound. Stopping there gives the state that playing on until nothing at all is pending gives.
#pragma once
#include <vector>

namespace pf {
class Transform;
}

namespace tomeli {

class Session;
class Controls;
class GameManager;

class SwipeEnd {
 public:
  explicit SwipeEnd(Session& s);
  // The level is won, or the board is logically at rest.
  bool reached() const;
  bool won() const;
  // Steps until reached(); false if `maxSeconds` pass first.
  bool settle(double maxSeconds);

 private:
  Session* session_;
  Controls* controls_ = nullptr;  // of the level on the board, which stays for the search
  GameManager* game_ = nullptr;
  std::vector<const pf::Transform*> visuals_;  // the blocks' visible children
};

}  // namespace tomeli
