// A cube driven by the arrow keys: each press slides it to the nearest wall in that
// direction, one unit short, and one more for every object in between. It takes no part
// in the move cycle.
#pragma once
#include <vector>

#include "platform/world.h"

namespace tomeli {

class MoveCube : public pf::Component {
 public:
  float time = 0;
  pf::Vec3 position{};
  pf::Ref<pf::Transform> targetWall;
  int blocksCount = 0;
  std::vector<pf::Transform*> walls;
  std::vector<pf::Transform*> blocks;

  void MoveToPosition(pf::Vec3 to, float timeToMove);

 protected:
  void update() override;

 private:
  enum class Way { right, left, up, down };
  void MoveRight() { MoveTo(Way::right); }
  void MoveLeft() { MoveTo(Way::left); }
  void MoveUp() { MoveTo(Way::up); }
  void MoveDown() { MoveTo(Way::down); }
  void MoveTo(Way way);
  pf::Routine Slide(pf::Vec3 to, float timeToMove);
};

}  // namespace tomeli
