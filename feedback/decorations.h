// Ambient decorations: random colours for an object's children, a random tumble, a spin.
#pragma once
#include "platform/world.h"

namespace tomeli {

class RandomColor : public pf::Component {
 protected:
  void start() override;
};

class RandomRotate : public pf::Component {
 public:
  float speed = 0;

 private:
  float timer = 0;
  pf::Vec3 targetRot{};

 public:
  pf::Vec3 rates() const { return targetRot; }

 protected:
  void start() override;
  void update() override;

 private:
  void Draw();
};

class SimpleRotator : public pf::Component {
 public:
  float speed = 10;

 protected:
  void update() override { transform().rotate({0, speed * world().deltaTime(), 0}, true); }
};

}  // namespace tomeli
