// A target square: a block of its colour that stays on it 0.15 s lights the block's charge
// marker and asks the game manager to check for a win.
#pragma once
#include <vector>

#include "platform/render.h"
#include "platform/world.h"

namespace tomeli {

class GameManager;
class Movement;

class TargetPoint : public pf::Component {
 public:
  pf::Ref<pf::MeshRenderer> myMesh;
  pf::Color myColor{0, 0, 0, 0};
  bool isSet = false;
  pf::Ref<GameManager> _game;

  const std::vector<pf::Ref<Movement>>& blocksInside() const { return inside_; }
  // Set by a block that stays: one an arm carries is only passing.
  bool holdsAStayingBlock() const;
  // Puts a saved board back (the solver).
  void restoreInside(std::vector<pf::Ref<Movement>> blocks) { inside_ = std::move(blocks); }

 protected:
  void start() override;
  void onTouchBegin(pf::Collider& other) override;
  void onTouchEnd(pf::Collider& other) override;

 private:
  pf::Routine StayCheck(pf::Ref<Movement> block);
  // Matching blocks inside the volume now: one leaving while another has just come in
  // leaves the target set.
  std::vector<pf::Ref<Movement>> inside_;
};

}  // namespace tomeli
