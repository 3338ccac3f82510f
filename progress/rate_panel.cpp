/*
 * Ties the rating prompt to the back key and the shared state: start() makes the back key press
 * this panel's button, and Hide() gives the key up and clears ratingBrake.
 */
#include "progress/rate_panel.h"

#include "menus/services_links.h"
#include "progress/back_button_action.h"
#include "progress/data_holder.h"

namespace tomeli {

void RatePanel::start() {
  _data = DataHolder::instance;
  if (button && _backButton) _backButton->SetButton(button.get());
}

void RatePanel::Rate() {
  if (_data) _data->ratingBrake = false;
  if (animator) animator->setTrigger("Close");
  world().services().openUrl(storePageAddress());
  Hide();
}

// Leaves the panel open, with the back key and ratingBrake as they are.
void RatePanel::JustRate() { world().services().openUrl(storePageAddress()); }

void RatePanel::Hide() {
  if (_data) _data->ratingBrake = false;
  if (_backButton) _backButton->ResetButton();
  gameObject().setActive(false);
}

}  // namespace tomeli
