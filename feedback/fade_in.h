// The fade that covers the board before the next level: each time it is switched on it
// rises from transparent to opaque in the level's base colour.
#pragma once
#include "platform/render.h"
#include "platform/world.h"

namespace tomeli {

class FadeIn : public pf::Component {
 public:
  float duration = 1.0f;

 protected:
  void onEnable() override;

 private:
  pf::Routine Rise();
};

}  // namespace tomeli
