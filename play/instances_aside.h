// A headless game played on the thread of a running one (the daily puzzle made between
// frames where there are no threads) must not meet the running game's single instances: the
// state, the sound pool and the haptic player of each would take the other's for its own.
// While one of these lives, the running game's instances stand aside; they come back with it.
#pragma once
#include "feedback/audio_manager.h"
#include "feedback/haptic_effects.h"
#include "menus/services_links.h"
#include "progress/data_holder.h"

namespace tomeli {

class InstancesAside {
 public:
  InstancesAside()
      : data_(DataHolder::instance), audio_(AudioManager::instance), haptics_(HapticEffects::instance),
        center_(GameCenter::instance) {
    DataHolder::instance.reset();
    AudioManager::instance.reset();
    HapticEffects::instance.reset();
    GameCenter::instance.reset();
  }
  ~InstancesAside() {
    DataHolder::instance = data_;
    AudioManager::instance = audio_;
    HapticEffects::instance = haptics_;
    GameCenter::instance = center_;
  }
  InstancesAside(const InstancesAside&) = delete;
  InstancesAside& operator=(const InstancesAside&) = delete;

 private:
  pf::Ref<DataHolder> data_;
  pf::Ref<AudioManager> audio_;
  pf::Ref<HapticEffects> haptics_;
  pf::Ref<GameCenter> center_;
};

}  // namespace tomeli
