/*
 * Each frame the arrow keys are read, and a press casts a ray from the cube, splits what it hits
 * into walls and other objects and works out a stopping place. A routine then slides the cube
 * there over `time` seconds. The lists are cleared at each press, so they describe the latest one
 * only.
 */
#include "devices/move_cube.h"

#include <algorithm>

#include "platform/physics.h"
#include "board/tags.h"

namespace tomeli {

void MoveCube::update() {
  pf::Input& in = world().input();
  if (in.keyDown(pf::Key::RightArrow))
    MoveRight();
  else if (in.keyDown(pf::Key::LeftArrow))
    MoveLeft();
  else if (in.keyDown(pf::Key::UpArrow))
    MoveUp();
  else if (in.keyDown(pf::Key::DownArrow))
    MoveDown();
}

void MoveCube::MoveTo(Way way) {
  const bool alongX = way == Way::right || way == Way::left;
  const bool negative = way == Way::left || way == Way::down;
  pf::Vec3 dir = alongX ? transform().right() : transform().forward();
  if (negative) dir = -dir;
  auto hits = world().physics().raycastAll(world(), transform().position(), dir, 20);

  walls.clear();
  blocks.clear();
  blocksCount = 1;
  for (const pf::RayHit& h : hits) {
    if (h.tag() == kWallTag && std::find(walls.begin(), walls.end(), h.transform) == walls.end())
      walls.push_back(h.transform);
    else
      blocks.push_back(h.transform);
  }
  // No wall within the ray's 20 units means nothing to stop at: the cube stays, and `position`
  // keeps its last value.
  if (walls.empty()) {
    targetWall.reset();
    return;
  }
  // Compared coordinate, signed so that nearer in the direction of travel is smaller.
  auto key = [&](const pf::Transform* t) {
    pf::Vec3 p = t->position();
    float v = alongX ? p.x : p.z;
    return negative ? -v : v;
  };
  pf::Transform* wall = walls.front();
  for (pf::Transform* w : walls)
    if (key(w) < key(wall)) wall = w;
  targetWall = wall;
  // Objects beyond the wall don't count. With the wall at x = 5 and objects at 3, 4 and 7 on a
  // move right, the count is 1 + 2 = 3 and the cube stops at x = 2.
  for (pf::Transform* b : blocks) blocksCount += key(b) < key(wall);

  pf::Vec3 unit = alongX ? pf::Vec3{1, 0, 0} : pf::Vec3{0, 0, 1};
  if (negative) unit = -unit;
  position = wall->position() - unit * static_cast<float>(blocksCount);
  if (!pf::samePosition(position, transform().position())) MoveToPosition(position, time);
}

void MoveCube::MoveToPosition(pf::Vec3 to, float timeToMove) { startRoutine(Slide(to, timeToMove), "MoveToPosition"); }

pf::Routine MoveCube::Slide(pf::Vec3 to, float timeToMove) {
  const pf::Vec3 from = transform().position();
  float t = 0;
  do {
    // A time of zero or less makes t 1 at once, which avoids the division and ends the slide in
    // one step.
    t += timeToMove > 0 ? world().deltaTime() / timeToMove : 1.0f;
    transform().setPosition(pf::lerp(from, to, t));
    co_await pf::nextFrame();
  } while (t < 1);
}

}  // namespace tomeli
