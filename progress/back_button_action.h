// The device back key (Escape on a keyboard): triggers the registered button, or quits
// the application when none is registered.
#pragma once
#include "platform/ui.h"
#include "platform/world.h"

namespace tomeli {

class BackButtonAction : public pf::Component {
 public:
  pf::Ref<pf::Button> button;

  void SetButton(pf::Button* b) { button = b; }
  void ResetButton() { button.reset(); }

 protected:
  void update() override;
};

}  // namespace tomeli
