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
  // The swing has begun: where every carried block lands is settled.
  bool swinging() const { return swinging_; }
  // Where a point on an arm ends up when the turn under way (or the last one) is done.
  pf::Vec3 landingOf(pf::Vec3 onArm) const;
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
  void LetGoWhatCannotLand();
  bool swinging_ = false;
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
  // Puts the block it carries down on the cell it stands on now, upright.
  void letGo();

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
