/*
 * Keeps the settings buttons in step with the data holder's flags. Start shows the stored state; a
 * toggle flips its flag, picks the sprite from the new value and plays the click. AssignColors is
 * separate and needs a GameManager in the world.
 */
#include "menus/ui_manager.h"

#include "board/game_manager.h"
#include "feedback/audio_manager.h"
#include "progress/data_holder.h"

namespace tomeli {

void UI_Manager::show(const pf::Ref<pf::Button>& b, const std::string& sprite) {
  if (b && b->targetGraphic) b->targetGraphic->sprite = sprite;
}

void UI_Manager::click() {
  if (AudioManager::instance) AudioManager::instance->PlayUIClick();
}

void UI_Manager::start() {
  _data = DataHolder::instance;
  // The haptics toggle is shown off and takes no press, whatever the setting holds.
  show(haptic, hapticOff);
  if (haptic) haptic->interactable = false;
  // Without a data holder the music player is not switched on here, and the toggles do nothing.
  if (!_data) return;
  if (_data->musicOff)
    show(music, musicOff);
  else if (musicPlayer)
    musicPlayer->setActive(true);
  // Only the off state sets a sprite here; otherwise the button keeps the image it already has.
  if (_data->soundOff) show(sound, SoundOff);
  if (_data->icloudOff) show(icloud, icloudOff);
}

void UI_Manager::ToggleSound() {
  if (!_data) return;
  _data->soundOff = !_data->soundOff;
  show(sound, _data->soundOff ? SoundOff : soundOn);
  click();
}

void UI_Manager::ToggleMusic() {
  if (!_data) return;
  _data->musicOff = !_data->musicOff;
  show(music, _data->musicOff ? musicOff : musicOn);
  // Activating the object is what starts the music: MusicPlayer plays in onEnable and stops in
  // onDisable.
  if (musicPlayer) musicPlayer->setActive(!_data->musicOff);
  click();
}

void UI_Manager::ToggleHaptic() {
  if (!_data) return;
  _data->hapticOff = !_data->hapticOff;
  show(haptic, _data->hapticOff ? hapticOff : haptiOn);
  click();
}

void UI_Manager::ToggleIcloud() {
  if (!_data) return;
  _data->icloudOff = !_data->icloudOff;
  show(icloud, _data->icloudOff ? icloudOff : icloudOn);
  click();
}

void UI_Manager::AssignColors() {
  // Looked up again on each call, so the colour comes from the GameManager present now.
  _game = world().findOne<GameManager>();
  if (!_game) return;
  for (auto& img : images)
    if (img) img->color = _game->connectorColor;
}

void UI_Manager::RateUs(const std::string& url) { world().services().openUrl(url); }

void TipText::onEnable() {
  const int level = DataHolder::instance ? DataHolder::instance->levelID : 0;
  // Checked at each enabling. Once hidden, the tip stays hidden until something else activates it,
  // even if the menu button appears later.
  if (level != 0 || !menuButton || !menuButton->activeInHierarchy()) gameObject().setActive(false);
}

}  // namespace tomeli
