/*
 * Tracks what is sounding by end times on the world clock, not by asking the backend. Playing
 * stores an end time, records the sound if recording is on, then calls the backend.
 */
#include "platform/audio.h"

#include <algorithm>
#include <limits>

#include "platform/world.h"

namespace pf {

bool AudioSource::isPlaying() const {
  double now = world().time();
  // The tolerance lets a clip ending on this frame count as finished despite rounding.
  if (mainEnd_ >= 0 && now < mainEnd_ - kTimeTolerance) return true;
  for (double e : shotEnds_)
    if (now < e - kTimeTolerance) return true;
  return false;
}

void AudioSource::playOneShot(const ClipPtr& c) {
  if (!c) return;
  double now = world().time();
  // Ended shots are dropped here, which keeps the list from growing with each shot.
  std::erase_if(shotEnds_, [&](double e) { return e <= now; });
  shotEnds_.push_back(now + c->length);
  if (world().recorder().recording) world().recorder().add(now, "sound", c->name + " on " + gameObject().name);
  world().audio().play(*this, *c, true);
}

void AudioSource::play() {
  if (!clip) return;
  double now = world().time();
  mainEnd_ = loop ? std::numeric_limits<double>::infinity() : now + clip->length;
  if (world().recorder().recording) world().recorder().add(now, "sound", clip->name + " on " + gameObject().name + (loop ? " (loop)" : ""));
  world().audio().play(*this, *clip, false);
}

void AudioSource::stop() {
  // A negative end marks the main clip as not playing.
  mainEnd_ = -1;
  shotEnds_.clear();
  if (world().recorder().recording) world().recorder().add(world().time(), "sound.stop", gameObject().name);
  world().audio().stop(*this);
}

}  // namespace pf
