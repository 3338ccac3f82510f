#include "platform/physics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool solid(const Collider& c) { return !c.isTrigger && c.enabled() && c.gameObject().activeInHierarchy(); }
bool solidFixed(const Collider& c) { return !c.isBody() && solid(c); }
bool solidBody(const Collider& c) { return c.isBody() && solid(c); }

// With TOMELI_VERIFY_PHYSICS set (the test suites set it), every indexed answer is checked
// against the full scan it stands for, and a difference stops the program.
bool verifying() {
  static const bool on = std::getenv("TOMELI_VERIFY_PHYSICS") != nullptr;
  return on;
}
[[noreturn]] void mismatch(const char* what) {
  std::fprintf(stderr, "physics: %s differs from the full scan\n", what);
  std::abort();
}

void sortHits(std::vector<RayHit>& hits) {
  // Nearest first, ties in creation order: what a stable sort of the creation-ordered scan gives.
  std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
    return a.distance < b.distance || (!(b.distance < a.distance) && a.order < b.order);
  });
}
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

void Physics::addBody(Collider* c) {
  // Kept in creation order, whenever the Rigidbody came.
  auto later = [](const Collider* a, const Collider* b) { return a->seq_ < b->seq_; };
  bodies_.insert(std::upper_bound(bodies_.begin(), bodies_.end(), c, later), c);
  posesChanged();
}

void Physics::add(Collider* c) {
  colliders_.push_back(c);
  posesChanged();
}

void Physics::dropDestroyed() {
  auto gone = [](Collider* c) { return c->gameObject().destroyed(); };
  if (std::erase_if(colliders_, gone) > 0) posesChanged();
  std::erase_if(bodies_, gone);
}

void Physics::forget(const Collider& c) {
  contactsEdited_ = true;
  std::erase_if(contacts_, [&](const Contact& k) { return k.trigger.get() == &c || k.body.get() == &c || !k.trigger || !k.body; });
}

const Tag& RayHit::tag() const { return collider->gameObject().tag; }

std::vector<RayHit> Physics::raycastAll(World&, Vec3 origin, Vec3 direction, float length) const {
  std::vector<RayHit> hits;
  raycastAll(origin, direction, length, hits);
  return hits;
}

void Physics::raycastAllBruteForce(Vec3 origin, Vec3 direction, float length, std::vector<RayHit>& hits) const {
  hits.clear();
  Vec3 d = direction.normalized();
  if (d.sqrLength() == 0) return;
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i];
    if (!solid(*c)) continue;
    Collider::Box b = c->worldBox();
    if (contains(b, origin)) continue;
    float t = rayEnter(b, origin, d, length);
    if (t >= 0) hits.push_back({c, &c->transform(), t, c->creation()});
  }
  sortHits(hits);
}

void Physics::raycastAll(Vec3 origin, Vec3 direction, float length, std::vector<RayHit>& hits) const {
  hits.clear();
  Vec3 d = direction.normalized();
  if (d.sqrLength() == 0) return;
  const Vec3 end = origin + d * length;
  if (grid_.builtAt != fixedEpoch) {
    grid_.build(colliders_, solidFixed);  // what is not solid now changes the counts when it becomes so
    grid_.builtAt = fixedEpoch;
  }
  if (bodyGrid_.builtAt != poseEpoch) {
    bodyGrid_.build(bodies_, solidBody);
    bodyGrid_.builtAt = poseEpoch;
  }
  if (!grid_.usable || !bodyGrid_.usable || !finite(origin) || !finite(end))
    return raycastAllBruteForce(origin, direction, length, hits);
  constexpr float m = 1e-3f;
  const Vec3 lo{std::min(origin.x, end.x) - m, 0, std::min(origin.z, end.z) - m};
  const Vec3 hi{std::max(origin.x, end.x) + m, 0, std::max(origin.z, end.z) + m};
  // The grids bin only solid colliders, and switching one moves both counts: no test here.
  auto test = [&](const RayGrid::Entry& e) {
    Collider* c = e.collider;
    const Collider::Box b{e.min, e.max};
    if (contains(b, origin)) return;
    float t = rayEnter(b, origin, d, length);
    if (t >= 0) hits.push_back({c, &c->transform(), t, e.order});
  };
  grid_.visit(lo, hi, test);
  bodyGrid_.visit(lo, hi, test);
  sortHits(hits);
  if (verifying()) {
    raycastAllBruteForce(origin, direction, length, verifyHits_);
    bool same = verifyHits_.size() == hits.size();
    for (size_t i = 0; same && i < hits.size(); ++i)
      same = hits[i].collider == verifyHits_[i].collider && hits[i].distance == verifyHits_[i].distance;
    if (!same) mismatch("a ray cast");
  }
}

void Physics::gather(bool keep) const {
  // Cheap flags first; the parent walk of the active test only for what can take part.
  bodiesNow_.clear();
  bodyBoxes_.clear();
  // The volumes change only with what moves the fixed count (made, freed, flag flipped).
  if (triggersAt_ != fixedEpoch) {
    triggers_.clear();
    triggersFixed_ = true;
    for (Collider* c : colliders_)
      if (c->isTrigger) {
        triggers_.push_back(c);
        triggersFixed_ = triggersFixed_ && !c->isBody();
      }
    triggersAt_ = fixedEpoch;
  }
  // Which volumes take part, and where they are, changes only with the fixed count while
  // none of them is a body: most frames move blocks alone.
  const std::uint64_t at = triggersFixed_ ? fixedEpoch : poseEpoch;
  if (!keep || triggersNowAt_ != at) {
    triggersNow_.clear();
    triggerBoxes_.clear();
    for (Collider* c : triggers_)
      if (c->isTrigger && c->enabled() && c->gameObject().activeInHierarchy()) {
        triggersNow_.push_back(c);
        triggerBoxes_.push_back(c->worldBox());
      }
    triggersNowAt_ = keep ? at : ~std::uint64_t{0};
  }
  for (Collider* b : bodies_)
    if (b->enabled() && b->gameObject().activeInHierarchy()) {
      bodiesNow_.push_back(b);
      bodyBoxes_.push_back(b->worldBox());
    }
}

void Physics::overlappingByFullScan(std::vector<Pair>& out) const {
  gather(false);
  out.clear();
  for (Collider* t : triggersNow_) {
    Collider::Box tb = t->worldBox();
    for (size_t i = 0; i < bodiesNow_.size(); ++i)
      if (&bodiesNow_[i]->gameObject() != &t->gameObject() && overlaps(tb, bodyBoxes_[i]))
        out.push_back({t, bodiesNow_[i]});
  }
}

void Physics::overlapping(std::vector<Pair>& out) const {
  gather(true);
  out.clear();
  if (triggersNow_.empty()) return;

  // Sweep along x: bodies sorted by their left edge (an insertion sort from last frame's
  // order, which bodies barely change). A body whose x is not a number overlaps nothing.
  const size_t n = bodiesNow_.size();
  if (sweep_.size() != n) {
    sweep_.resize(n);
    for (size_t i = 0; i < n; ++i) sweep_[i] = static_cast<unsigned>(i);
  }
  auto unplaced = [&](unsigned i) { return std::isnan(bodyBoxes_[i].min.x) || std::isnan(bodyBoxes_[i].max.x); };
  sweepKeys_.clear();
  float widest = 0;
  size_t sortable = 0;
  for (size_t i = 0; i < n; ++i) {
    if (unplaced(sweep_[i])) continue;
    widest = std::max(widest, bodyBoxes_[sweep_[i]].max.x - bodyBoxes_[sweep_[i]].min.x);
    sweep_[sortable++] = sweep_[i];
  }
  size_t k = sortable;
  for (unsigned i = 0; i < n; ++i)
    if (unplaced(i)) sweep_[k++] = i;
  for (size_t i = 1; i < sortable; ++i) {
    const unsigned v = sweep_[i];
    const float k = bodyBoxes_[v].min.x;
    size_t j = i;
    for (; j > 0 && k < bodyBoxes_[sweep_[j - 1]].min.x; --j) sweep_[j] = sweep_[j - 1];
    sweep_[j] = v;
  }
  for (size_t i = 0; i < sortable; ++i) sweepKeys_.push_back(bodyBoxes_[sweep_[i]].min.x);

  for (size_t v = 0; v < triggersNow_.size(); ++v) {
    Collider* t = triggersNow_[v];
    const Collider::Box& tb = triggerBoxes_[v];
    // Only a body whose left edge lies in (t.min.x - widest, t.max.x) can overlap: a margin
    // on the low side covers rounding in the widths.
    const float from = tb.min.x - widest - 1e-3f;
    auto first = std::upper_bound(sweepKeys_.begin(), sweepKeys_.end(), from);
    auto last = std::lower_bound(first, sweepKeys_.end(), tb.max.x);
    if (std::isnan(from) || std::isnan(tb.max.x)) first = last = sweepKeys_.end();
    candidates_.clear();
    for (auto it = first; it != last; ++it) {
      const unsigned i = sweep_[static_cast<size_t>(it - sweepKeys_.begin())];
      if (&bodiesNow_[i]->gameObject() != &t->gameObject() && overlaps(tb, bodyBoxes_[i])) candidates_.push_back(i);
    }
    // In body order, as a test of every body would list them.
    std::sort(candidates_.begin(), candidates_.end());
    for (unsigned i : candidates_) out.push_back({t, bodiesNow_[i]});
  }
}

void Physics::overlapsNow(std::vector<Contact>& now) const {
  overlappingChecked();
  now.clear();
  for (const Pair& p : pairs_) now.push_back({p.first, p.second});
}

void Physics::overlappingChecked() const {
  overlapping(pairs_);
  if (verifying()) {
    overlappingByFullScan(verifyPairs_);
    if (verifyPairs_ != pairs_) mismatch("the contact sweep");
  }
}

void Physics::seedContacts(World&) { overlapsNow(contacts_); }

void Physics::step(World&) {
  // Nothing that decides a contact changed since the last pass: it would find what it found.
  if (passEpoch_ == poseEpoch && !contactsEdited_) {
    if (verifying()) {
      overlappingByFullScan(verifyPairs_);
      bool same = verifyPairs_.size() == contacts_.size();
      for (size_t i = 0; same && i < contacts_.size(); ++i)
        same = contacts_[i].trigger.get() == verifyPairs_[i].first && contacts_[i].body.get() == verifyPairs_[i].second;
      if (!same) mismatch("a skipped contact pass");
    }
    return;
  }
  // Pairs with a switched-off or destroyed side are dropped without an end.
  std::erase_if(contacts_, [](const Contact& k) { return !k.trigger || !k.body || !usable(*k.trigger) || !usable(*k.body); });
  overlappingChecked();
  passEpoch_ = poseEpoch;  // what the handlers change below makes the next pass run
  contactsEdited_ = false;
  // The same pairs as before, in the same order (a block on its way between cells): nothing
  // begins or ends, and the contacts stand as they are.
  bool same = pairs_.size() == contacts_.size();
  for (size_t i = 0; same && i < pairs_.size(); ++i)
    same = contacts_[i].trigger.get() == pairs_[i].first && contacts_[i].body.get() == pairs_[i].second;
  if (same) return;
  std::vector<Contact>& now = now_;
  now.clear();
  for (const Pair& p : pairs_) now.push_back({p.first, p.second});

  auto has = [](const std::vector<Contact>& v, const Contact& k) {
    for (auto& x : v)
      if (x.trigger == k.trigger && x.body == k.body) return true;
    return false;
  };
  std::vector<Contact>&ended = ended_, &begun = begun_;
  ended.clear();
  begun.clear();
  for (auto& k : contacts_)
    if (!has(now, k)) ended.push_back(k);
  for (auto& k : now)
    if (!has(contacts_, k)) begun.push_back(k);
  contacts_.swap(now);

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
  ended.clear();
  begun.clear();
}

}  // namespace pf
