#include "board/target_point.h"

#include <algorithm>

#include "board/game_manager.h"
#include "board/movement.h"
#include "devices/landing.h"
#include "platform/physics.h"
#include "board/tags.h"

namespace tomeli {

namespace {
// The block's Movement when `other` is a block of `color`.
Movement* matchingBlock(pf::Collider& other, pf::Color color) {
  if (other.gameObject().tag != kBlockTag) return nullptr;
  auto* m = other.gameObject().getComponent<Movement>();
  return m && pf::sameColor(m->myColor, color) ? m : nullptr;
}
}  // namespace

void TargetPoint::start() {
  if (myMesh) myColor = myMesh->material()->color;
}

void TargetPoint::onTouchBegin(pf::Collider& other) {
  Movement* m = matchingBlock(other, myColor);
  if (!m) return;
  inside_.push_back(m);
  isSet = true;
  startRoutine(StayCheck(m), "StayCheck");
}

// A block sliding across leaves before this looks, so only a block that stays is charged:
// the target may be set by another block meanwhile, which its own check charges.
// A block an arm carries does not stay either: it swings past, or is carried off. One that
// a turn sets down here stays from the moment the arm lets go of it.
pf::Routine TargetPoint::StayCheck(pf::Ref<Movement> block) {
  co_await pf::seconds(0.15f);
  if (block && carriedByAnArm(world(), *block)) {
    while (block && carriedByAnArm(world(), *block)) co_await pf::nextFrame();
    co_await pf::seconds(0.15f);
  }
  if (!isSet) co_return;
  if (!block || std::none_of(inside_.begin(), inside_.end(), [&](const pf::Ref<Movement>& m) { return m == block; }))
    co_return;
  block->Charge();
  if (_game) _game->CheckWin();
}

void TargetPoint::onTouchEnd(pf::Collider& other) {
  Movement* m = matchingBlock(other, myColor);
  if (!m) return;
  std::erase_if(inside_, [m](const pf::Ref<Movement>& r) { return !r || r.get() == m; });
  isSet = !inside_.empty();
  m->Disharge();
}

}  // namespace tomeli

namespace tomeli {

bool TargetPoint::holdsAStayingBlock() const {
  if (!isSet) return false;
  for (const pf::Ref<Movement>& m : inside_)
    if (m && !carriedByAnArm(world(), *m)) return true;
  return false;
}

}  // namespace tomeli
