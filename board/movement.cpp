#include "board/movement.h"

#include <algorithm>

#include "board/controls.h"
#include "board/game_manager.h"
#include "feedback/audio_manager.h"
#include "feedback/haptic_effects.h"

namespace tomeli {

namespace {
constexpr float kRayLength = 20;

pf::Vec3 unitOf(Directions d) {
  switch (d) {
    case Directions::right: return {1, 0, 0};
    case Directions::left: return {-1, 0, 0};
    case Directions::up: return {0, 0, 1};
    case Directions::down: return {0, 0, -1};
  }
  return {};
}

bool horizontal(Directions d) { return d == Directions::right || d == Directions::left; }
bool reversed(Directions d) { return d == Directions::left || d == Directions::down; }

// The along-value: the coordinate the slide changes, growing in the slide direction.
float along(Directions d, const pf::Transform* t) {
  pf::Vec3 p = t->position();
  float v = horizontal(d) ? p.x : p.z;
  return reversed(d) ? -v : v;
}

bool listed(const std::vector<pf::Transform*>& v, const pf::Transform* t) {
  return std::find(v.begin(), v.end(), t) != v.end();
}

// Nearest first: ascending world x or z, stable, then reversed for left and down.
std::vector<pf::Transform*> sortedNearestFirst(const std::vector<pf::Transform*>& v, Directions d) {
  std::vector<pf::Transform*> out = v;
  std::stable_sort(out.begin(), out.end(), [&](pf::Transform* a, pf::Transform* b) {
    pf::Vec3 pa = a->position(), pb = b->position();
    return horizontal(d) ? pa.x < pb.x : pa.z < pb.z;
  });
  if (reversed(d)) std::reverse(out.begin(), out.end());
  return out;
}

// Of the blocks queued in front of a path (nearest first), how many at the path's end of the
// queue have the path's colour: they cross it and leave their places free.
int passingRun(const std::vector<pf::Transform*>& front, pf::Color colour) {
  int run = 0;
  for (size_t i = front.size(); i-- > 0; ++run) {
    auto* m = front[i]->gameObject().getComponent<Movement>();
    if (!m || !pf::sameColor(m->myColor, colour)) break;
  }
  return run;
}
}  // namespace

pf::Color pathColor(const pf::Transform& path) {
  auto* r = path.gameObject().getComponentInChildren<pf::MeshRenderer>();
  return r && r->sharedMaterial ? r->sharedMaterial->color : pf::Color::white();
}

void Movement::start() {
  if (myMesh) myColor = myMesh->material()->color;
  if (Controls* c = _control.get()) {
    c->rightSwipe.subscribe(this, "MoveRight", [this] { MoveRight(); });
    c->leftSwipe.subscribe(this, "MoveLeft", [this] { MoveLeft(); });
    c->upSwipe.subscribe(this, "MoveUp", [this] { MoveUp(); });
    c->downSwipe.subscribe(this, "MoveDown", [this] { MoveDown(); });
    c->move.subscribe(this, "Move", [this] { Move(); });
    c->blocked.subscribe(this, "BlockedEffect", [this] { BlockedEffect(); });
  }
  if (myBlock) myBlockScale = myBlock->localScale;
}

void Movement::onDisable() {
  if (Controls* c = _control.get()) {
    c->rightSwipe.unsubscribe(this, "MoveRight");
    c->leftSwipe.unsubscribe(this, "MoveLeft");
    c->upSwipe.unsubscribe(this, "MoveUp");
    c->downSwipe.unsubscribe(this, "MoveDown");
    c->move.unsubscribe(this, "Move");
    c->blocked.unsubscribe(this, "BlockedEffect");
  }
}

void Movement::Resolve(Directions d) {
  if ((_game && _game->win) || wait) return;
  isMovable = false;

  pf::Vec3 dir = horizontal(d) ? transform().right() : transform().forward();
  if (reversed(d)) dir = -dir;
  auto hits = world().physics().raycastAll(world(), transform().position(), dir, kRayLength);

  walls.clear();
  blocks.clear();
  tempBlocks.clear();
  blockers.clear();
  colorPaths.clear();
  targetWall.reset();
  firstBlocker.reset();
  firstColorPath.reset();
  _direction = d;
  blocksCount = 0;

  for (const pf::RayHit& h : hits) {
    const std::string& tag = h.tag();
    if (tag == "Wall" && !listed(walls, h.transform))
      walls.push_back(h.transform);
    else if (tag == "BlockRay" && !listed(blockers, h.transform))
      blockers.push_back(h.transform);
    else if (tag == "ColorPath" && !listed(colorPaths, h.transform))
      colorPaths.push_back(h.transform);
    else if (tag != "ColorPath")
      blocks.push_back(h.transform);
  }
  if (walls.empty()) return CannotMove();

  walls = sortedNearestFirst(walls, d);
  if (blockers.size() >= 2) blockers = sortedNearestFirst(blockers, d);
  if (colorPaths.size() >= 2) colorPaths = sortedNearestFirst(colorPaths, d);
  if (blocks.size() >= 2) blocks = sortedNearestFirst(blocks, d);

  pf::Transform* wall = walls.back();
  pf::Transform* blocker = blockers.empty() ? nullptr : blockers.front();
  pf::Transform* path = colorPaths.empty() ? nullptr : colorPaths.front();
  targetWall = wall;
  firstColorPath = path;
  firstBlocker = blocker;

  auto D = [&](const pf::Transform* t) { return along(d, t); };
  // The farthest wall in front of the blocker (stays the farthest of all if none is).
  auto wallBeforeBlocker = [&] {
    for (pf::Transform* w : walls)
      if (D(w) < D(blocker)) wall = w;
  };
  const pf::Vec3 back = unitOf(d);
  pf::Vec3 end;

  bool colourCase = path && D(path) < D(wall) && (!blocker || D(blocker) > D(path));
  if (colourCase) {
    pf::Transform* p1 = colorPaths.size() >= 2 ? colorPaths[1] : nullptr;
    bool passesFirst = pf::sameColor(pathColor(*path), myColor);
    if (colorPaths.size() == 2 && passesFirst && blocker && D(blocker) < D(p1)) {
      // A: through the first path, stopped by a blocker before the second.
      wallBeforeBlocker();
      for (pf::Transform* b : blocks) blocksCount += D(b) <= D(wall);
      end = wall->position() - back * static_cast<float>(blocksCount);
    } else if (passesFirst && colorPaths.size() == 1) {
      // B: through the only path. A blocker beyond it still ends the slide on the last
      // resting point in front of it; a slide never passes an obstacle.
      if (blocker) wallBeforeBlocker();
      std::vector<pf::Transform*> front;
      for (pf::Transform* b : blocks)
        if (D(b) < D(path)) front.push_back(b);
      const int crossing = passingRun(front, myColor);
      if (blocks.empty()) {
        end = wall->position();
      } else if (!front.empty() && crossing < static_cast<int>(front.size())) {
        // Queued behind the blocks that stop in front of the path; those of the path's
        // colour nearest to it cross it and free their places.
        blocksCount = static_cast<int>(front.size()) - crossing;
        end = path->position() - back * static_cast<float>(1 + blocksCount);
      } else {
        // Every block in front crosses too: the whole line packs against the far end.
        for (pf::Transform* b : blocks) blocksCount += D(b) <= D(wall);
        end = wall->position() - back * static_cast<float>(blocksCount);
      }
    } else {
      // C: stopped in front of a path (the second one when it passes the first).
      if (passesFirst && p1 && (blocks.empty() || D(blocks.front()) > D(path))) {
        path = p1;
        firstColorPath = p1;
      }
      for (pf::Transform* b : blocks)
        if (D(b) < D(path)) {
          ++blocksCount;
          if (!listed(tempBlocks, b)) tempBlocks.push_back(b);
        }
      // The counted blocks nearest the path that have its colour cross it and free places.
      blocksCount -= passingRun(tempBlocks, pathColor(*path));
      end = path->position() - back * static_cast<float>(1 + blocksCount);
    }
  } else {
    if (blocker) {
      if (D(walls.front()) > D(blocker)) return CannotMove();
      if (D(wall) > D(blocker) && walls.size() == 1) return CannotMove();
      wallBeforeBlocker();
    }
    for (pf::Transform* b : blocks)
      blocksCount += D(b) <= D(wall) || pf::distance(b->position(), wall->position()) < 0.5f;
    end = wall->position() - back * static_cast<float>(blocksCount);
  }
  targetWall = wall;

  position = end;
  if (!pf::samePosition(end, transform().position())) {
    isMovable = true;
    if (_control) _control->ReadyToMove();
    return;
  }
  CannotMove();
}

void Movement::CannotMove() {
  if (Controls* c = _control.get()) {
    c->steadyBlocks += 1;
    c->cantMove += 1;
    c->ReadyToMove();
  }
}

void Movement::Move() {
  if (!isMovable) return;
  wait = true;
  moveFrame_ = world().clock().frameCount();
}

void Movement::update() {
  // Travel begins in the frame after the cycle's decision, whichever component updates first.
  if (!wait || world().clock().frameCount() == moveFrame_) return;
  pf::Vec3 here = transform().position();
  if (!pf::samePosition(here, position)) {
    transform().setPosition(pf::moveTowards(here, position, speed * world().deltaTime()));
    return;
  }
  // Arrived: stand exactly on the end, not a float's noise short of it, so that the next
  // resolution compares this block with the walls and paths by their true places.
  transform().setPosition(position);
  if (_control) _control->steadyBlocks += 1;
  MovedEffect();
}

void Movement::MovedEffect() {
  if (myBlock) world().tweens().punchPosition(*myBlock, unitOf(_direction) * 0.05f, 0.2f, 5, 1, false);
  wait = false;
}

void Movement::Shake() {
  if (isShaking || !myBlock) return;
  isShaking = true;
  originPosition = myBlock->localPosition;
  originRotation = myBlock->localRotation;
  shake_intensity = shakeStrength;
  startRoutine(ShakeIt(), "ShakeIt");
}

pf::Routine Movement::ShakeIt() {
  pf::Random& rng = world().random();
  while (shake_intensity > 0) {
    if (pf::Transform* b = myBlock.get()) {
      b->localPosition = originPosition + rng.insideUnitSphere() * shake_intensity;
      float qx = rng.range(-shake_intensity, shake_intensity) * 0.2f;
      float qy = rng.range(-shake_intensity, shake_intensity) * 0.2f;
      float qz = rng.range(-shake_intensity, shake_intensity) * 0.2f;
      float qw = rng.range(-shake_intensity, shake_intensity) * 0.2f;
      b->localRotation = {originRotation.x + qx, originRotation.y + qy, originRotation.z + qz, originRotation.w + qw};
    }
    shake_intensity -= shakeDecay;
    co_await pf::nextFrame();
  }
  ShakingStopped();
  co_await pf::nextFrame();
}

void Movement::ShakingStopped() {
  if (pf::Transform* b = myBlock.get()) {
    b->localPosition = originPosition;
    b->localRotation = originRotation;
  }
  isShaking = false;
}

void Movement::Charge() {
  if (chargeDot) chargeDot->setActive(true);
  if (AudioManager::instance) AudioManager::instance->PlayGlow();
  if (HapticEffects::instance) HapticEffects::instance->PlayGlowEffect();
}

void Movement::Disharge() {
  if (chargeDot) chargeDot->setActive(false);
}

void Movement::WinJump() {
  invoke("Celibrate", 0.7f, [this] { Celibrate(); });
}

void Movement::Celibrate() {
  if (HapticEffects::instance) HapticEffects::instance->PlayWinEffect();
  pf::Transform* b = myBlock.get();
  if (!b) return;
  pf::Tweens& tw = world().tweens();
  tw.localJump(*b, b->localPosition * 2.0f, 2, 3, 0.8f, false);
  tw.punchScale(*b, {-0.2f, -0.2f, -0.2f}, 0.5f, 3, 0);
  tw.punchRotation(*b, {80, 80, 80}, 0.4f, 3, 0);
}

void Movement::Shrink() {
  if (myBlock) world().tweens().scaleTo(*myBlock, {0, 0, 0}, 0.15f);
}

void Movement::Expand() {
  if (myBlock) world().tweens().scaleTo(*myBlock, myBlockScale, 0.15f);
}

}  // namespace tomeli
