// A class's one live instance: a component that finds another instance alive destroys its
// own object.
#pragma once
#include "platform/ref.h"
#include "platform/world.h"

namespace pf {

// Call from the creation hook. False when `self` was a second instance and is now destroyed.
template <class T>
bool becomeSingleInstance(Ref<T>& instance, T& self) {
  if (instance && instance.get() != &self) {
    self.world().destroy(self.gameObject());
    return false;
  }
  instance = &self;
  return true;
}

}  // namespace pf
