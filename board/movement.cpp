#include "board/movement.h"

#include <algorithm>
#include <cmath>

#include "board/controls.h"
#include "board/game_manager.h"
#include "feedback/audio_manager.h"
#include "feedback/haptic_effects.h"
#include "board/tags.h"

namespace tomeli {

namespace {
constexpr float kRayLength = 20;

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

// Nearest first: ascending world x or z, stable, then reversed for left and down. In place:
// the list it gives is the one a sorted copy would be, without a new allocation per ray.
// An insertion sort: stable, and no scratch buffer as std::stable_sort takes (lists are short).
void sortNearestFirst(std::vector<pf::Transform*>& v, Directions d) {
  auto key = [&](pf::Transform* t) {
    pf::Vec3 p = t->position();
    return horizontal(d) ? p.x : p.z;
  };
  for (size_t i = 1; i < v.size(); ++i) {
    pf::Transform* t = v[i];
    const float k = key(t);
    size_t j = i;
    for (; j > 0 && k < key(v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = t;
  }
  if (reversed(d)) std::reverse(v.begin(), v.end());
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
  std::vector<pf::RayHit>& hits = hits_;
  world().physics().raycastAll(transform().position(), dir, kRayLength, hits);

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
    const pf::Tag& tag = h.tag();
    if (tag == kWallTag && !listed(walls, h.transform))
      walls.push_back(h.transform);
    else if (tag == kBlockerTag && !listed(blockers, h.transform))
      blockers.push_back(h.transform);
    else if (tag == kColorPathTag && !listed(colorPaths, h.transform))
      colorPaths.push_back(h.transform);
    else if (tag != kColorPathTag)
      blocks.push_back(h.transform);
  }
  if (walls.empty()) return CannotMove();

  sortNearestFirst(walls, d);
  if (blockers.size() >= 2) sortNearestFirst(blockers, d);
  if (colorPaths.size() >= 2) sortNearestFirst(colorPaths, d);
  if (blocks.size() >= 2) sortNearestFirst(blocks, d);

  targetWall = walls.back();
  firstColorPath = colorPaths.empty() ? nullptr : colorPaths.front();
  firstBlocker = blockers.empty() ? nullptr : blockers.front();

  // The line ahead packs from its far end: each block there ends first, and this block
  // allows for the one just ahead of it. A block slides on until the first thing that stops
  // it: an obstacle (it ends on the farthest resting point in front of it), a path of another
  // colour or the block ahead (it ends one unit in front of it), else the farthest resting
  // point of all. It crosses every path of its own colour on the way, and never comes to rest
  // on a path: with no room beyond one, it stops in front of it.
  auto D = [&](const pf::Transform* t) { return along(d, t); };
  struct End {
    pf::Transform* anchor = nullptr;  // the wall, path or standing block it is measured from
    int back = 0;                     // units in front of the anchor
    int queued = 0;                   // blocks in front of it on the anchor's side
    bool moves = false;
  };
  auto at = [&](const End& e) { return D(e.anchor) - static_cast<float>(e.back); };
  auto onPath = [&](float a) {
    for (pf::Transform* p : colorPaths)
      if (std::fabs(D(p) - a) < 0.5f) return true;
    return false;
  };
  auto slide = [&](pf::Transform* self, float from, const pf::Color* colour, const End* ahead) {
    End stay{self};
    // A block that stays put holds the resting point it stands on, if it stands near one.
    for (pf::Transform* w : walls)
      if (pf::distance(w->position(), self->position()) < 0.5f) stay.anchor = w;
    if (!colour) return stay;
    pf::Transform* blocker = nullptr;
    for (pf::Transform* k : blockers)
      if (D(k) > from) {
        blocker = k;
        break;
      }
    pf::Transform* gate = nullptr;
    for (pf::Transform* p : colorPaths)
      if (D(p) > from && (!blocker || D(p) < D(blocker)) && !pf::sameColor(pathColor(*p), *colour)) {
        gate = p;
        break;
      }
    const float stop = gate ? D(gate) : blocker ? D(blocker) : INFINITY;
    End e;
    if (ahead && at(*ahead) < stop) {
      e = {ahead->anchor, ahead->back + 1, ahead->queued + 1};
    } else if (gate) {
      e = {gate, 1};
    } else {
      for (pf::Transform* w : walls)
        if (D(w) > from && D(w) < stop) e.anchor = w;
      if (!e.anchor) return stay;
    }
    while (at(e) > from && onPath(at(e))) ++e.back;
    if (at(e) - from < 0.5f) return stay;
    e.moves = true;
    return e;
  };
  End ahead;
  bool any = false;
  for (size_t i = blocks.size(); i-- > 0;) {
    auto* m = blocks[i]->gameObject().getComponent<Movement>();
    ahead = slide(blocks[i], D(blocks[i]), m ? &m->myColor : nullptr, any ? &ahead : nullptr);
    any = true;
  }
  const End mine = slide(&transform(), D(&transform()), &myColor, any ? &ahead : nullptr);
  if (!mine.moves) return CannotMove();
  if (mine.anchor->gameObject().tag == kWallTag) targetWall = mine.anchor;
  if (mine.anchor->gameObject().tag == kColorPathTag) firstColorPath = mine.anchor;
  blocksCount = mine.queued;
  for (size_t i = 0; i < blocks.size() && static_cast<int>(tempBlocks.size()) < mine.queued; ++i)
    tempBlocks.push_back(blocks[i]);
  const pf::Vec3 end = mine.anchor->position() - unitOf(d) * static_cast<float>(mine.back);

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
  // The shake is a look, as a tween's punch is, and ends where it began: where nothing draws
  // the world, it lands at once like one.
  if (world().tweens().looksAtOnce) return;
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
