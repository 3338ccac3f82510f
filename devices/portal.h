// One door of a portal pair. A block that touches the door and is still held 0.2 s later
// shrinks, lands on the paired door and grows back there; a block resting on the paired
// door is sent the other way, so the two trade places.
#pragma once
#include "platform/physics.h"
#include "platform/world.h"

namespace tomeli {

class Controls;
class Movement;

class Portal : public pf::Component {
 public:
  pf::Ref<pf::GameObject> holdingObject;
  pf::Ref<pf::Transform> otherDoor;

 private:
  bool isTeleporting = false;
  pf::Ref<Movement> currentBlockScript;

 public:
  pf::Ref<Portal> otherDoorScript;
  pf::Ref<pf::Collider> myCollider;
  pf::Ref<Controls> _controls;
  bool hasBlock = false;
  pf::Ref<pf::GameObject> blockOnMe;
  bool ignore = false;

  void CheckHasBlock();
  bool teleportingNow() const { return isTeleporting; }
  // This door holds a block or sends one.
  bool busy() const { return isTeleporting || holdingObject; }

 protected:
  void start() override;
  void onDisable() override;
  void onTouchBegin(pf::Collider& other) override;
  void onTouchEnd(pf::Collider& other) override;

 private:
  pf::Routine CheckBlockStay();
  void Teleport();
  pf::Routine CheckBlock();
  void switchVolume(bool on);
  // Whether `block` can land on the far door, checked as it is taken and again as its send
  // begins.
  bool canSend(const pf::GameObject& block, bool taking) const;
  void letGoOfInput();
};

}  // namespace tomeli
