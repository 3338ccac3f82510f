// The intro's title reveal: the title connectors are hidden when the scene starts; on the
// signal the intro sound plays, they grow back to their width, and the game scene loads.
#pragma once
#include <vector>

#include "platform/audio.h"
#include "platform/world.h"

namespace tomeli {

class NameEffect : public pf::Component {
 public:
  std::vector<pf::Ref<pf::Transform>> connectors;
  std::vector<float> sizes;

 private:
  pf::Vec3 hide{0, 0.1f, 1};

 public:
  pf::Ref<pf::AudioSource> _audio;

  void CallReveal();

 protected:
  void start() override;

 private:
  void Reveal();
  void LoadGameScene() { world().loadScene(1); }
};

// The intro scene's own cue for the reveal: the end of the intro's opening moment.
class IntroCue : public pf::Component {
 public:
  pf::Ref<NameEffect> title;
  float delay = 0.5f;

 protected:
  void start() override;
};

}  // namespace tomeli
