// The swipe board effect: the level's design parts jolt in the swipe's direction (slide
// style) or shrink briefly (scale style), with a cooldown a little longer than the punch.
#pragma once
#include <vector>

#include "board/directions.h"
#include "platform/world.h"

namespace tomeli {

enum class DesignStyle { slide = 0, scale = 1 };

class DesignEffects : public pf::Component {
 private:
  std::vector<pf::Ref<pf::GameObject>> parts;

 public:
  Directions _direction = Directions::right;
  DesignStyle _style = DesignStyle::slide;

 private:
  bool ready = true;

 public:
  float punchSize = 0.12f;

  void PlayEffect();
  void GetReady() { ready = true; }
  bool isReady() const { return ready; }
  size_t partCount() const { return parts.size(); }

 protected:
  void start() override;

 private:
  void SlideEffect();
  void ScalePunchEffect();
};

}  // namespace tomeli
