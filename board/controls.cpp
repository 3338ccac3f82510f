/*
 * Turns a swipe into one move cycle of the board. With the blocks steady, update polls the touch
 * and TouchSwipe picks a direction; Open zeroes the counters and raises that direction's signal.
 * The Movement blocks answer by resolving their slides and reporting to ReadyToMove, whose last
 * report raises move or blocked. Blocks add themselves to steadyBlocks when stuck or arrived, and
 * the full count lets the next swipe in.
 */
#include "board/controls.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "board/game_manager.h"
#include "board/movement.h"
#include "devices/rotator.h"
#include "feedback/audio_manager.h"
#include "feedback/design_effects.h"
#include "feedback/haptic_effects.h"
#include "platform/ui.h"
#include "progress/data_holder.h"

namespace tomeli {

namespace {
// A float as the log writes it: up to seven significant digits, no trailing zeros.
std::string decimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  std::string s = buf;
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}
}  // namespace

void Controls::start() {
  blocks.clear();
  for (Movement* m : world().findAll<Movement>()) blocks.push_back(m);
  _data = DataHolder::instance;
  // Starts at the full count, or update would refuse the first swipe.
  steadyBlocks = blockCount();
  if (world().findOne<Rotator>()) hasRotator = true;
}

void Controls::update() {
  if (_game && _game->win) return;
  if (_data && _data->ratingBrake) return;
  if (steadyBlocks != blockCount()) return;
  if (rotating || teleporting || creditScreen) return;
  if (pf::isPointerOverControl(world())) return;
  TouchSwipe();
}

void Controls::TouchSwipe() {
  pf::Input& in = world().input();
  if (in.touchCount() == 0 || steadyBlocks != blockCount()) return;
  pf::Touch t = in.touch(0);
  if (t.phase == pf::TouchPhase::began) firstPressPos = t.position;
  if (t.phase != pf::TouchPhase::ended) return;
  secondPressPos = t.position;
  currentSwipe = (secondPressPos - firstPressPos).normalized();
  x = std::fabs(currentSwipe.x);
  y = std::fabs(currentSwipe.y);
  // Built in a kept buffer: a swipe allocates nothing for its log line. Where nothing keeps
  // the log (a solver's mapping), it is not built at all.
  if (world().services().logging()) {
    static thread_local std::string line;
    line.clear();
    line.append("X: ").append(decimal(x)).append("   Y: ").append(decimal(y));
    world().services().log(line);
  }
  // Only the angle counts, not the length: a drag of (30, 40) becomes (0.6, 0.8) and moves up. An
  // exact diagonal has x equal to y and moves nothing.
  if (x < y) {
    if (currentSwipe.y > 0 && y > 0.5f) return MoveUp();
    if (currentSwipe.y < 0 && y > 0.5f) return MoveDown();
  }
  if (x > y) {
    if (x > 0.5f && currentSwipe.x < 0)
      MoveLeft();
    else if (x > 0.5f && currentSwipe.x > 0)
      MoveRight();
  }
}

void Controls::SwipePC() {
  pf::Input& in = world().input();
  if (in.mouseButtonDown(0)) firstPressPos = in.mousePosition();
  if (!in.mouseButtonUp(0)) return;
  secondPressPos = in.mousePosition();
  currentSwipe = (secondPressPos - firstPressPos).normalized();
  // Stricter than touch: the swipe must lie within 30 degrees of an axis, so (0.6, 0.8) moves
  // nothing here. On a unit vector at most one of the four tests holds.
  const pf::Vec2 s = currentSwipe;
  if (s.y > 0 && s.x > -0.5f && s.x < 0.5f) MoveUp();
  if (s.y < 0 && s.x > -0.5f && s.x < 0.5f) MoveDown();
  if (s.x < 0 && s.y > -0.5f && s.y < 0.5f) MoveLeft();
  if (s.x > 0 && s.y > -0.5f && s.y < 0.5f) MoveRight();
}

void Controls::Open(Directions d) {
  if (_design) {
    _design->_direction = d;
    _design->PlayEffect();
  }
  // Zeroed before the signal goes out, since the blocks count themselves in these while answering
  // it.
  steadyBlocks = 0;
  readyToMoveBlocks = 0;
  cantMove = 0;
  switch (d) {
    case Directions::right: rightSwipe.raise(); break;
    case Directions::left: leftSwipe.raise(); break;
    case Directions::up: upSwipe.raise(); break;
    case Directions::down: downSwipe.raise(); break;
  }
  if (hasRotator) swiped.raise();
  if (d == Directions::right && rightSwipeHandTut) rightSwipeHandTut->setActive(false);
  if (d == Directions::up && upSwipeHandTut) upSwipeHandTut->setActive(false);
}

void Controls::ReadyToMove() {
  readyToMoveBlocks += 1;
  if (readyToMoveBlocks != blockCount()) return;
  // CannotMove raises cantMove before it reports, so the last report sees the full tally. With
  // three blocks and one stuck, move is raised and the stuck one ignores it through isMovable.
  if (cantMove == blockCount()) {
    blocked.raise();
    if (AudioManager::instance) AudioManager::instance->PlayBlock();
    if (HapticEffects::instance) HapticEffects::instance->PlayBlockEffect();
  } else {
    if (AudioManager::instance) AudioManager::instance->PlayMove();
    if (HapticEffects::instance) HapticEffects::instance->PlayMoveEffect();
    move.raise();
  }
}

}  // namespace tomeli
