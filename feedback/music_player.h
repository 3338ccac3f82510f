// The background music: plays its source while its object is active.
#pragma once
#include "platform/audio.h"
#include "platform/world.h"

namespace tomeli {

class MusicPlayer : public pf::Component {
 protected:
  void onEnable() override {
    if (auto* s = getComponent<pf::AudioSource>()) s->play();
  }
  void onDisable() override {
    if (auto* s = getComponent<pf::AudioSource>()) s->stop();
  }
};

}  // namespace tomeli
