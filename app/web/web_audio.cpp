/*
 * Plays the game's sounds through the page, which must hold a clip's samples before it can play
 * them. prepare makes and hands over each name once; play calls it first, so a clip that
 * prepareOne has not reached in idle time is made on the spot.
 */
#include "app/web/web_audio.h"

#include <algorithm>

#include "app/web/js_bridge.h"
#include "app/window/synth.h"

namespace tomeli::web {

namespace {
// A source's id for the page: its address, which stays put while the source lives.
int sourceId(const pf::AudioSource& s) { return static_cast<int>(reinterpret_cast<uintptr_t>(&s)); }
}  // namespace

void WebAudio::prepare(const std::string& name) {
  if (!made_.insert(name).second) return;
  const window::Pcm pcm = window::synthesise(name);
  // Two samples, left and right, make one frame, so 2000 samples are 1000 frames.
  tomeli_js_audio_clip(name.c_str(), pcm.samples.data(), static_cast<int>(pcm.samples.size() / 2), window::kSampleRate);
}

bool WebAudio::prepareOne() {
  for (const std::string& name : window::synthesisedClipNames()) {
    if (made_.count(name)) continue;
    prepare(name);
    return true;
  }
  return false;
}

// A one-shot is not looped, even when its source is set to loop.
void WebAudio::play(const pf::AudioSource& source, const pf::AudioClip& clip, bool oneShot) {
  prepare(clip.name);
  tomeli_js_audio_play(sourceId(source), clip.name.c_str(), oneShot ? 1 : 0, !oneShot && source.loop ? 1 : 0,
                       std::clamp(source.volume, 0.0f, 1.0f));
}

void WebAudio::stop(const pf::AudioSource& source) { tomeli_js_audio_stop(sourceId(source)); }

}  // namespace tomeli::web
