#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/world.h"

namespace pf {

namespace {
constexpr float kTouchEpsilon = 1e-4f;  // faces that only touch do not overlap

bool overlaps(const Collider::Box& a, const Collider::Box& b) {
  return a.min.x < b.max.x - kTouchEpsilon && b.min.x < a.max.x - kTouchEpsilon &&
         a.min.y < b.max.y - kTouchEpsilon && b.min.y < a.max.y - kTouchEpsilon &&
         a.min.z < b.max.z - kTouchEpsilon && b.min.z < a.max.z - kTouchEpsilon;
}

bool contains(const Collider::Box& b, Vec3 p) {
  constexpr float e = 1e-5f;
  return p.x >= b.min.x - e && p.x <= b.max.x + e && p.y >= b.min.y - e && p.y <= b.max.y + e &&
         p.z >= b.min.z - e && p.z <= b.max.z + e;
}

// Entry distance of a ray into a box, or a negative value when it misses.
float rayEnter(const Collider::Box& b, Vec3 o, Vec3 d, float length) {
  float tmin = 0, tmax = length;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
  const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ds[i]) < 1e-12f) {
      // Parallel: the ray must lie strictly inside the slab; grazing a face is no hit.
      if (os[i] <= lo[i] + kTouchEpsilon || os[i] >= hi[i] - kTouchEpsilon) return -1;
      continue;
    }
    float t1 = (lo[i] - os[i]) / ds[i], t2 = (hi[i] - os[i]) / ds[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1;
  }
  return tmin;
}

bool usable(const Collider& c) { return c.isActiveAndEnabled() && !c.gameObject().destroyed(); }
}  // namespace

Collider::Box Collider::worldBox() const {
  Vec3 c, lossy;
  Quat r;
  transform().worldPose(center, c, r, lossy);
  Vec3 half = scaled(size, lossy) * 0.5f;
  // A mirrored (negative) scale flips the half-size, not the box.
  half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
  if (r.w == 1.0f) return {c - half, c + half};
  // Box around the rotated box: project each world axis.
  Vec3 ax = r * Vec3{half.x, 0, 0}, ay = r * Vec3{0, half.y, 0}, az = r * Vec3{0, 0, half.z};
  Vec3 ext{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
           std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
  return {c - ext, c + ext};
}

void Collider::onDisable() { world().physics().forget(*this); }

void Physics::dropDestroyed() {
  std::erase_if(colliders_, [](Collider* c) { return c->gameObject().destroyed(); });
}

void Physics::forget(const Collider& c) {
  std::erase_if(contacts_, [&](const Contact& k) { return k.trigger.get() == &c || k.body.get() == &c || !k.trigger || !k.body; });
}

bool Collider::isBody() const { return gameObject().getComponent<Rigidbody>() != nullptr; }

const std::string& RayHit::tag() const { return collider->gameObject().tag; }

std::vector<RayHit> Physics::raycastAll(World& world, Vec3 origin, Vec3 direction, float length) const {
  std::vector<RayHit> hits;
  Vec3 d = direction.normalized();
  if (d.sqrLength() == 0) return hits;
  (void)world;
  for (Collider* c : colliders_) {
    if (c->isTrigger || !c->enabled() || !c->gameObject().activeInHierarchy()) continue;
    Collider::Box b = c->worldBox();
    if (contains(b, origin)) continue;
    float t = rayEnter(b, origin, d, length);
    if (t >= 0) hits.push_back({c, &c->transform(), t});
  }
  // Colliders are kept in creation order, so a stable sort keeps ties in that order.
  std::stable_sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  return hits;
}

std::vector<Physics::Contact> Physics::overlapsNow() const {
  std::vector<Collider*> triggers, bodies;
  for (Collider* c : colliders_) {
    if (!c->enabled() || !c->gameObject().activeInHierarchy()) continue;
    if (c->isTrigger) triggers.push_back(c);
    if (c->isBody()) bodies.push_back(c);
  }

  std::vector<Contact> now;
  std::vector<Collider::Box> bodyBoxes;
  bodyBoxes.reserve(bodies.size());
  for (Collider* b : bodies) bodyBoxes.push_back(b->worldBox());
  for (Collider* t : triggers) {
    Collider::Box tb = t->worldBox();
    for (size_t i = 0; i < bodies.size(); ++i) {
      Collider* b = bodies[i];
      if (&b->gameObject() == &t->gameObject()) continue;
      if (overlaps(tb, bodyBoxes[i])) now.push_back({t, b});
    }
  }
  return now;
}

void Physics::seedContacts(World&) { contacts_ = overlapsNow(); }

void Physics::step(World&) {
  // Pairs with a switched-off or destroyed side are dropped without an end.
  std::erase_if(contacts_, [](const Contact& k) { return !k.trigger || !k.body || !usable(*k.trigger) || !usable(*k.body); });
  std::vector<Contact> now = overlapsNow();

  auto has = [](const std::vector<Contact>& v, const Contact& k) {
    for (auto& x : v)
      if (x.trigger == k.trigger && x.body == k.body) return true;
    return false;
  };
  std::vector<Contact> ended, begun;
  for (auto& k : contacts_)
    if (!has(now, k)) ended.push_back(k);
  for (auto& k : now)
    if (!has(contacts_, k)) begun.push_back(k);
  contacts_ = now;

  // Both sides hear of it; a handler may switch things off or destroy them, so check each time.
  auto tell = [](Collider& self, Collider& other, bool begin) {
    GameObject& o = self.gameObject();
    for (size_t i = 0; i < o.components().size(); ++i) {
      if (o.destroyed() || other.gameObject().destroyed()) return;
      Component& c = *o.components()[i];
      if (begin)
        c.onTouchBegin(other);
      else
        c.onTouchEnd(other);
    }
  };
  for (auto& k : ended) {
    // A handler earlier in this pass may have switched a side off: then it reports no end.
    if (!k.trigger || !k.body || !usable(*k.trigger) || !usable(*k.body)) continue;
    tell(*k.trigger, *k.body, false);
    if (k.trigger && k.body) tell(*k.body, *k.trigger, false);
  }
  for (auto& k : begun) {
    if (!k.trigger || !k.body || !usable(*k.trigger) || !usable(*k.body)) continue;
    if (!has(contacts_, k)) continue;  // a handler switched the volume off meanwhile
    tell(*k.trigger, *k.body, true);
    if (k.trigger && k.body) tell(*k.body, *k.trigger, true);
  }
}

}  // namespace pf
