/*
 * Plays single pulses directly and multi-pulse patterns as routines. The Play methods check the
 * setting and the pattern's own flag; the routine sets that flag first and clears it last.
 * Different patterns have separate flags, so they can overlap.
 */
#include "feedback/haptic_effects.h"

#include "platform/single_instance.h"
#include "progress/data_holder.h"

namespace tomeli {

thread_local pf::Ref<HapticEffects> HapticEffects::instance;

void HapticEffects::onCreate() { pf::becomeSingleInstance(instance, *this); }

// Read here and not in onCreate, because in a built level the onCreate hooks run before any start.
void HapticEffects::start() { _data = DataHolder::instance; }

// With no data holder, haptics count as on.
bool HapticEffects::hapticOff() const { return _data && _data->hapticOff; }

void HapticEffects::PlayButtonClick() {
  if (!hapticOff()) feel(pf::Haptic::impactLight);
}
void HapticEffects::PlayMoveEffect() {
  if (!hapticOff()) feel(pf::Haptic::impactMedium);
}
void HapticEffects::PlayGlowEffect() {
  if (!hapticOff()) feel(pf::Haptic::notificationSuccess);
}

void HapticEffects::PlayBlockEffect() {
  // The routine's first step runs before startRoutine is entered, so blocking is already true for
  // a second call in the same frame.
  if (!hapticOff() && !blocking) startRoutine(BlockEffect(), "BlockEffect");
}
void HapticEffects::PlayRotatorEffect() {
  if (!hapticOff() && !rotating) startRoutine(Rotation(), "Rotation");
}
void HapticEffects::PlayPortalInEffect() {
  if (!hapticOff() && !portalGoingIn) startRoutine(PortalIn(), "PortalIn");
}
void HapticEffects::PlayPortalOutEffect() {
  if (!hapticOff() && !portalComingOut) startRoutine(PortalOut(), "PortalOut");
}
void HapticEffects::PlayWinEffect() {
  if (!hapticOff() && !wining) startRoutine(WinEffect(), "WinEffect");
}

pf::Routine HapticEffects::BlockEffect() {
  blocking = true;
  feel(pf::Haptic::impactHeavy);
  // Nothing follows this wait; it limits heavy pulses to one per half second.
  co_await pf::seconds(0.5f);
  blocking = false;
}

pf::Routine HapticEffects::Rotation() {
  rotating = true;
  feel(pf::Haptic::impactLight);
  co_await pf::seconds(0.15f);
  feel(pf::Haptic::impactLight);
  co_await pf::seconds(0.15f);
  feel(pf::Haptic::impactLight);
  // Pulses fall at about 0, 0.15 and 0.3 s, and a new rotation is accepted right after the third.
  rotating = false;
}

pf::Routine HapticEffects::PortalIn() {
  portalGoingIn = true;
  feel(pf::Haptic::impactLight);
  co_await pf::seconds(0.1f);
  feel(pf::Haptic::impactHeavy);
  portalGoingIn = false;
}

pf::Routine HapticEffects::PortalOut() {
  portalComingOut = true;
  feel(pf::Haptic::impactHeavy);
  co_await pf::seconds(0.15f);
  feel(pf::Haptic::impactLight);
  portalComingOut = false;
}

// One celebration at a time, held half a second; it sends no feedback of its own.
pf::Routine HapticEffects::WinEffect() {
  wining = true;
  co_await pf::seconds(0.5f);
  wining = false;
}

}  // namespace tomeli
