#include "app/window/sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tomeli::window {

namespace {

constexpr int kChannels = 32;

// The sound libraries under SDL (ALSA above all) write their own lines to stderr when there is
// no sound card; the game says it once in its own words instead. Only while a device is opened.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::string& why) {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  // No format changes allowed: the mixer converts for the device, and our clips stay as made.
  if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudio> a(new MixerAudio());
  Mix_AllocateChannels(kChannels);
  a->owners_.assign(kChannels, {});
  for (const std::string& name : synthesisedClipNames()) a->chunk(name);
  return a;
}

MixerAudio::~MixerAudio() {
  Mix_HaltChannel(-1);
  for (auto& [name, c] : clips_)
    if (c.chunk) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const std::string& name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second.chunk;
  Clip& c = clips_[name];
  c.pcm = synthesise(name);
  c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.samples.data()),
                              static_cast<Uint32>(c.pcm.samples.size() * sizeof(int16_t)));
  return c.chunk;
}

void MixerAudio::play(const pf::AudioSource& source, const pf::AudioClip& clip, bool oneShot) {
  Mix_Chunk* c = chunk(clip.name);
  if (!c) return;
  if (!oneShot) {
    // A source's own clip replaces whatever that source's own clip was playing.
    for (int ch = 0; ch < kChannels; ++ch)
      if (owners_[static_cast<size_t>(ch)].source == &source && owners_[static_cast<size_t>(ch)].main && Mix_Playing(ch))
        Mix_HaltChannel(ch);
  }
  const int ch = Mix_PlayChannel(-1, c, !oneShot && source.loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return;  // every channel busy: the sound is dropped
  owners_[static_cast<size_t>(ch)] = {&source, !oneShot};
  Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(source.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerAudio::stop(const pf::AudioSource& source) {
  for (int ch = 0; ch < kChannels; ++ch) {
    Owner& o = owners_[static_cast<size_t>(ch)];
    if (o.source != &source) continue;
    if (Mix_Playing(ch)) Mix_HaltChannel(ch);
    o = {};
  }
}

}  // namespace tomeli::window
