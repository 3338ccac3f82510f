// A colour changer: a block that stays on it 0.2 s gives it the block's colour (the block's
// own material, handed on, never copied), and its drops carry that colour to their paths.
// A block an arm carries does not stay, also not while it swings past the changer's cell.
// Every touch starts a stay check; a check gives the colour only of the block on the changer
// that has touched it for the whole 0.2 s, so a block crossing while a check started by an
// earlier one ends gives nothing.
#pragma once
#include <vector>

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace tomeli {

class ColorGrabber : public pf::Component {
 public:
  std::vector<pf::Ref<pf::GameObject>> colorDrops;

 private:
  pf::Ref<pf::GameObject> holdingObject;
  double holdingSince = 0;  // world time its touch began

 public:
  pf::MaterialPtr currentMaterial;

  pf::GameObject* holding() const { return holdingObject.get(); }
  // Restoring a saved board at rest: the block on the changer has stayed there.
  void setHolding(pf::GameObject* o) {
    holdingObject = o;
    holdingSince = -1e9;
  }

 protected:
  void onTouchBegin(pf::Collider& other) override;
  void onTouchEnd(pf::Collider& other) override;

 private:
  pf::Routine CheckBlockStay();
  bool holdingACarriedBlock() const;
  bool holdingAStayingBlock() const;
  void ChangeColor();
};

// One drop: each time it is switched on it flies from its parent's origin to `target`,
// then recolours its path and blocker renderer, makes the path pulse and hides.
class ColorDrops : public pf::Component {
 public:
  pf::Ref<ColorGrabber> _colorGrabber;
  pf::Ref<pf::Transform> target;
  pf::Ref<pf::MeshRenderer> colorBlocker;
  pf::Ref<pf::MeshRenderer> colorPath;

 protected:
  void onEnable() override;

 private:
  pf::Routine Travel();
  void Disable() { gameObject().setActive(false); }
};

}  // namespace tomeli
