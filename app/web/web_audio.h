// Sound in the browser: the same synthesised clips the window plays (synth.h), handed to
// Web Audio, which the page unlocks at the player's first touch as browsers require.
#pragma once
#include <set>
#include <string>

#include "platform/audio.h"

namespace tomeli::web {

class WebAudio : public pf::AudioBackend {
 public:
  void play(const pf::AudioSource& source, const pf::AudioClip& clip, bool oneShot) override;
  void stop(const pf::AudioSource& source) override;
  // Makes one clip not made yet; false when every clip is there. The page calls it while
  // idle, so that no sound waits for its samples when it is first played.
  bool prepareOne();

 private:
  void prepare(const std::string& name);
  std::set<std::string> made_;
};

}  // namespace tomeli::web
