// The settings menu: four toggles that follow and flip the persistent settings, the music
// player, the menu images tinted with the level's connector colour, and a rating link.
#pragma once
#include <string>
#include <vector>

#include "platform/ui.h"
#include "platform/world.h"

namespace tomeli {

class GameManager;
class DataHolder;

class UI_Manager : public pf::Component {
 public:
  pf::Ref<pf::GameObject> tip;
  std::vector<pf::Ref<pf::Image>> images;
  pf::Ref<GameManager> _game;
  pf::Ref<pf::Button> music, sound, haptic, icloud;
  pf::Ref<pf::GameObject> musicPlayer;
  // Sprite names of the toggles' images.
  std::string musicOff, musicOn, SoundOff, soundOn, hapticOff, haptiOn, icloudOff, icloudOn;
  pf::Ref<DataHolder> _data;

  void ToggleSound();
  void ToggleMusic();
  void ToggleHaptic();
  void ToggleIcloud();
  void AssignColors();
  void RateUs(const std::string& url);

 protected:
  void start() override;

 private:
  static void show(const pf::Ref<pf::Button>& b, const std::string& sprite);
  void click();
};

// The tutorial tip's text: hidden on every level but the first, and while the menu button
// is hidden.
class TipText : public pf::Component {
 public:
  pf::Ref<pf::GameObject> menuButton;

 protected:
  void onEnable() override;
};

}  // namespace tomeli
