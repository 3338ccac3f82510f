// A turning device with arms. A caught block makes it turn a quarter turn about its own
// forward axis, smoothly, carrying every block on its arms; input waits while it turns.
#pragma once
#include "platform/event.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace tomeli {

class Controls;

class Rotator : public pf::Component {
 private:
  float smooth = 0.8f;
  pf::Quat targetRotation{};
  bool rotating = false;

 public:
  pf::Signal rotationStart;
  pf::Signal rotationComplete;
  pf::Ref<Controls> _controls;
  pf::Ref<pf::GameObject> charge;

  void CallRotation();
  bool turning() const { return rotating; }
  pf::Quat target() const { return targetRotation; }
  // Puts a saved board back (the solver): the pose and the target of the last turn.
  void restore(pf::Quat rotation, pf::Quat target) {
    transform().setRotation(rotation);
    targetRotation = target;
  }

 protected:
  void start() override;

 private:
  pf::Routine Rotate();
};

class RotatorArm : public pf::Component {
 public:
  pf::Ref<Rotator> _myRotator;
  pf::Ref<pf::Transform> currentBlock;
  pf::Ref<pf::Collider> _myCollider;

 private:
  pf::Ref<Controls> _control;
  bool blockMoved = false;

 public:
  bool armed() const { return blockMoved; }
  void setArmed(bool on) { blockMoved = on; }  // restoring a saved board

 protected:
  void onEnable() override;
  void onDisable() override;
  void onTouchBegin(pf::Collider& other) override;

 private:
  void Swiped() { blockMoved = true; }
  void RotationStart();
  pf::Routine PrepareRotation();
  void RotationComplete();
};

}  // namespace tomeli
