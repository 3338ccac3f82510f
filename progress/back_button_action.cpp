/*
 * Polls the key on each update, so the button registered at that moment gets the press.
 */
#include "progress/back_button_action.h"

namespace tomeli {

void BackButtonAction::update() {
  if (!world().input().keyDown(pf::Key::Escape)) return;
  if (!button)
    world().services().quit();
  else
    button->triggerClick();
}

}  // namespace tomeli
