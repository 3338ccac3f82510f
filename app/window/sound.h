// Sound for the window: every clip the game names is synthesised when the backend opens
// (synth.h), and SDL2_mixer plays them. Without a sound device the game runs silent on the
// headless backend.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/window/synth.h"
#include "platform/audio.h"

struct Mix_Chunk;

namespace tomeli::window {

class MixerAudio : public pf::AudioBackend {
 public:
  // Opens the default sound device and synthesises every clip; null with `why` when there
  // is no device.
  static std::unique_ptr<MixerAudio> open(std::string& why);
  ~MixerAudio() override;

  void play(const pf::AudioSource& source, const pf::AudioClip& clip, bool oneShot) override;
  void stop(const pf::AudioSource& source) override;

 private:
  MixerAudio() = default;
  Mix_Chunk* chunk(const std::string& name);
  struct Clip {
    Pcm pcm;
    Mix_Chunk* chunk = nullptr;
  };
  std::map<std::string, Clip> clips_;
  // Who last started a sound on each mixer channel, and whether it was the source's own clip
  // (which the next play of that source replaces) or a one-shot.
  struct Owner {
    const pf::AudioSource* source = nullptr;
    bool main = false;
  };
  std::vector<Owner> owners_;
};

}  // namespace tomeli::window
