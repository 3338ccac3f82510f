// Sound for the window: every clip the game names is synthesised in code when the backend
// opens (no audio files), and SDL2_mixer plays them. Without a sound device the game runs
// silent on the headless backend.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;

namespace tomeli::window {

inline constexpr int kSampleRate = 44100;

// Interleaved stereo, 16-bit, at kSampleRate.
struct Pcm {
  std::vector<int16_t> samples;
  float seconds() const { return static_cast<float>(samples.size()) / (2.0f * kSampleRate); }
};

// The clips of the game: the twelve effects, the intro, the portal loop and the music.
const std::vector<std::string>& synthesisedClipNames();
// The same name always gives the same samples. A clip that loops (portal, music) ends where
// it began, so the loop has no click; an unknown name gets a short soft blip.
Pcm synthesise(const std::string& clip);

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
