// Haptic patterns. Timed patterns run as routines and hold a re-entry flag while they run;
// every operation first looks at the haptic setting.
#pragma once
#include "platform/world.h"

namespace tomeli {

class DataHolder;

class HapticEffects : public pf::Component {
 public:
  static thread_local pf::Ref<HapticEffects> instance;  // one per thread, as DataHolder
  pf::Ref<DataHolder> _data;

  void PlayButtonClick();
  void PlayMoveEffect();
  void PlayGlowEffect();
  void PlayBlockEffect();
  void PlayRotatorEffect();
  void PlayPortalInEffect();
  void PlayPortalOutEffect();
  void PlayWinEffect();

 protected:
  void onCreate() override;
  void start() override;

 private:
  bool rotating = false;
  bool portalGoingIn = false;
  bool portalComingOut = false;
  bool wining = false;
  bool blocking = false;

  bool hapticOff() const;
  void feel(pf::Haptic h) { world().services().haptic(h); }
  pf::Routine BlockEffect();
  pf::Routine Rotation();
  pf::Routine PortalIn();
  pf::Routine PortalOut();
  pf::Routine WinEffect();
};

}  // namespace tomeli
