// The rating prompt's panel: rate (store page, close), just open the store page, or hide.
#pragma once
#include "platform/animator.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace tomeli {

class DataHolder;
class BackButtonAction;

class RatePanel : public pf::Component {
 public:
  pf::Ref<DataHolder> _data;
  pf::Ref<BackButtonAction> _backButton;
  pf::Ref<pf::Animator> animator;
  pf::Ref<pf::Button> button;

  void Rate();
  void JustRate();
  void Hide();

 protected:
  void start() override;
};

}  // namespace tomeli
