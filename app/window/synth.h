// The game's sounds made in code, no audio files: the twelve effects, the intro, the portal
// loop and the music, as 16-bit stereo samples. The window's mixer and the browser's Web
// Audio play the same samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace tomeli::window
