// The sound pool: six general sources tried in order, one source for the move sound, and
// the portals' own source. Every play first looks at the sound setting.
#pragma once
#include "platform/audio.h"
#include "platform/world.h"

namespace tomeli {

class DataHolder;

class AudioManager : public pf::Component {
 public:
  pf::Ref<pf::AudioSource> _audioSource1, _audioSource2, _audioSource3, _audioSource4, _audioSource5,
      _audioSource6;
  pf::Ref<pf::AudioSource> _portalSource;
  pf::Ref<pf::AudioSource> _audiosourceMove;
  pf::ClipPtr move, block, glow, levelClear, portalIn, portalOut, colorChange, rotate, colorChangeEffect, uiOpen,
      uiClose, uiClick;
  static thread_local pf::Ref<AudioManager> instance;  // one per thread, as DataHolder
  bool portalPlaying = false;
  pf::Ref<DataHolder> _data;

  void PlayMove();
  void PlayBlock();
  void PlayGlow();
  void PlayLevelClear();
  void PlayPortalIn();
  void PlayPortalOut();
  void PlayRotate();
  void PlayColorChange();
  void PlayColorChangeEffect();
  void PlayUIOpen();
  void PlayUIClose();
  void PlayUIClick();

 protected:
  void onCreate() override;
  void start() override;

 private:
  bool soundOff() const;
  // First pool source that is not playing; all six busy drops the clip.
  void PlayOnPool(const pf::ClipPtr& clip);
};

}  // namespace tomeli
