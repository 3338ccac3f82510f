/*
 * Plays the game's sound effects, some with a haptic effect, through one shared instance per
 * thread. A call passes the sound setting first, then hands its clip to an idle pool source; the
 * move sound has a source of its own. The portal sounds are a pair: the first sets `portalPlaying`
 * and schedules the second, which clears it.
 */
#include "feedback/audio_manager.h"

#include "feedback/haptic_effects.h"
#include "platform/single_instance.h"
#include "progress/data_holder.h"

namespace tomeli {

thread_local pf::Ref<AudioManager> AudioManager::instance;

void AudioManager::onCreate() { pf::becomeSingleInstance(instance, *this); }

void AudioManager::start() { _data = DataHolder::instance; }

// Without a data holder the sound counts as on.
bool AudioManager::soundOff() const { return _data && _data->soundOff; }

void AudioManager::PlayOnPool(const pf::ClipPtr& clip) {
  for (auto* s : {&_audioSource1, &_audioSource2, &_audioSource3, &_audioSource4, &_audioSource5, &_audioSource6}) {
    // Unset sources are skipped like busy ones.
    if (*s && !(*s)->isPlaying()) {
      (*s)->playOneShot(clip);
      // Without this return the clip would start on every idle source.
      return;
    }
  }
}

void AudioManager::PlayMove() {
  if (soundOff()) return;
  if (_audiosourceMove) _audiosourceMove->playOneShot(move);
}

void AudioManager::PlayBlock() {
  if (!soundOff()) PlayOnPool(block);
}
void AudioManager::PlayGlow() {
  if (!soundOff()) PlayOnPool(glow);
}
void AudioManager::PlayLevelClear() {
  if (!soundOff()) PlayOnPool(levelClear);
}
void AudioManager::PlayRotate() {
  if (!soundOff()) PlayOnPool(rotate);
}
void AudioManager::PlayColorChange() {
  if (!soundOff()) PlayOnPool(colorChange);
}
void AudioManager::PlayColorChangeEffect() {
  if (!soundOff()) PlayOnPool(colorChangeEffect);
}
void AudioManager::PlayUIOpen() {
  if (!soundOff()) PlayOnPool(uiOpen);
}
void AudioManager::PlayUIClose() {
  if (!soundOff()) PlayOnPool(uiClose);
}

void AudioManager::PlayUIClick() {
  // Sound off also drops the click's haptic effect.
  if (soundOff()) return;
  PlayOnPool(uiClick);
  if (HapticEffects::instance) HapticEffects::instance->PlayButtonClick();
}

void AudioManager::PlayPortalIn() {
  if (soundOff()) return;
  // Portals ask for this sound only while the flag is clear, so two doors trading blocks sound
  // once.
  portalPlaying = true;
  PlayOnPool(portalIn);
  if (HapticEffects::instance) HapticEffects::instance->PlayPortalInEffect();
  // The same 0.25 s a portal waits before it moves its block, so the second sound falls at the
  // landing.
  invoke("PlayPortalOut", 0.25f, [this] { PlayPortalOut(); });
}

void AudioManager::PlayPortalOut() {
  if (soundOff()) {
    // Sound switched off since the in sound: the passage is over all the same, or the
    // portals would never ask for a portal sound again.
    portalPlaying = false;
    return;
  }
  PlayOnPool(portalOut);
  if (HapticEffects::instance) HapticEffects::instance->PlayPortalOutEffect();
  portalPlaying = false;
}

}  // namespace tomeli
