/*
 * Triggers are appended and kept, so repeated names stay in the list in call order.
 */
#include "platform/animator.h"

#include "platform/world.h"

namespace pf {

void Animator::setTrigger(const std::string& name) {
  triggers_.push_back(name);
  if (world().recorder().recording) world().recorder().add(world().time(), "animator", gameObject().name + ": " + name);
}

}  // namespace pf
