/*
 * Keeps the transform tree, the active state of objects and the enabled state of components, and
 * tells the world when a change takes effect. World poses are not stored: they are worked out by
 * climbing the parent links. Each transform holds a count of the colliders on and below it, which
 * decides whether an active switch moves the pose counts. Active state is cached against the
 * world's shape number, so changes to the tree or a flag call reshaped() before the state is read
 * again. Timers and routines are passed on to the world.
 */
#include "platform/scene.h"

#include <algorithm>
#include <atomic>

#include "platform/world.h"

namespace pf {

// Hands each calling thread a start 2^40 above the previous one: 0, then 1099511627776. Only
// uniqueness matters, so relaxed ordering is enough.
std::uint64_t firstPoseEpochOfThread() {
  static std::atomic<std::uint64_t> next{0};
  return next.fetch_add(std::uint64_t{1} << 40, std::memory_order_relaxed);
}

// ---- Transform ----

std::shared_ptr<const Lifetime> Transform::lifetime() const { return object_->lifetime(); }

// Multiplies scales axis by axis up the chain and ignores rotation, so under a turned parent with
// uneven scale it is only an approximation.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale;
  for (Transform* p = parent_; p; p = p->parent_) s = scaled(s, p->localScale);
  return s;
}

Quat Transform::rotation() const {
  Quat r = localRotation;
  // The parent's turn goes on the left, since it applies after the child's.
  for (Transform* p = parent_; p; p = p->parent_) r = p->localRotation * r;
  return r;
}

namespace {
// Most transforms of a board are not turned: their rotation leaves a point where it is (up to
// the sign of a zero, which no comparison sees), and skipping it is most of a pose's cost.
bool unturned(const Quat& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }
}  // namespace

// Each level scales, then turns, then shifts, and hands the result to its parent. With scale 2, no
// turn and position (3, 0, 0), the local point (1, 0, 0) becomes (5, 0, 0).
Vec3 Transform::transformPoint(Vec3 local) const {
  Vec3 p = local;
  for (const Transform* t = this; t; t = t->parent_) {
    const Vec3 s = scaled(t->localScale, p);
    p = t->localPosition + (unturned(t->localRotation) ? s : t->localRotation * s);
  }
  return p;
}

// Gets point, rotation and scale in one climb, where separate calls would walk the parents three
// times.
void Transform::worldPose(Vec3 local, Vec3& point, Quat& rotation, Vec3& scale) const {
  point = local;
  rotation = Quat::identity();
  scale = Vec3::one();
  for (const Transform* t = this; t; t = t->parent_) {
    const bool turned = t->localRotation.w != 1.0f;
    Vec3 s = scaled(t->localScale, point);
    point = t->localPosition + (turned ? t->localRotation * s : s);
    if (turned) rotation = t->localRotation * rotation;
    scale = scaled(t->localScale, scale);
  }
}

// Undoes transformPoint in reverse: the recursion peels off the root first, then each level
// removes its shift, turn and scale. An axis with zero scale has no inverse and yields 0.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
  p = unturned(localRotation) ? p - localPosition : localRotation.inverse() * (p - localPosition);
  auto div = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return {div(p.x, localScale.x), div(p.y, localScale.y), div(p.z, localScale.z)};
}

Vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPosition) : static_cast<Vec3>(localPosition);
}

// localPosition is in the parent's space, so the conversion goes through the parent and leaves out
// this transform's own turn and scale.
void Transform::setPosition(Vec3 world) {
  localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

void Transform::setRotation(Quat world) {
  localRotation = parent_ ? (parent_->rotation().inverse() * world).normalized() : world;
}

// A turn multiplied on the left acts about world axes, one on the right about the object's own
// axes.
void Transform::rotate(Vec3 eulerDegrees, bool aboutWorldAxes) {
  Quat turn = Quat::euler(eulerDegrees);
  if (aboutWorldAxes)
    setRotation((turn * rotation()).normalized());
  else
    localRotation = (localRotation * turn).normalized();
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_ || object_->destroyed()) return;
  if (parent && parent->object_->destroyed()) return;  // it is freed at the end of the frame
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a loop
  // Active state and world pose must be read before parent_ changes, because all of them climb
  // through it.
  bool wasActive = object_->activeInHierarchy();
  Vec3 pos = position();
  Quat rot = rotation();
  Vec3 scale = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  // The branch's own counts stay as they are; they are taken off every old ancestor and added to
  // every new one. Signed values let one helper do both.
  const int all = static_cast<int>(collidersBelow_.all), fixed = static_cast<int>(collidersBelow_.fixed);
  countColliders(parent_, -all, -fixed);
  parent_ = parent;
  countColliders(parent_, all, fixed);
  // Counted here even if no pose field is written below: with keepWorldPose off, the new parent
  // alone can move the whole branch.
  posesChanged();
  object_->world().reshaped();
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    setPosition(pos);
    setRotation(rot);
    // The local scale is the old world scale over the parent's: 2 under a parent of 4 gives 0.5. A
    // zero parent axis gives 0.
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    auto div = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
    localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
  }
  bool nowActive = object_->activeInHierarchy();
  if (wasActive != nowActive) object_->world().hierarchyChanged(*object_, nowActive);
}

// Adds the deltas, which may be negative, to `from` and every ancestor; a null `from` changes
// nothing.
void Transform::countColliders(Transform* from, int all, int fixed) {
  for (Transform* t = from; t; t = t->parent_) {
    t->collidersBelow_.all = static_cast<unsigned>(static_cast<int>(t->collidersBelow_.all) + all);
    t->collidersBelow_.fixed = static_cast<unsigned>(static_cast<int>(t->collidersBelow_.fixed) + fixed);
  }
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// Looks at direct children only and returns the first match in child order, or null.
Transform* Transform::find(const std::string& childName) const {
  for (Transform* c : children_)
    if (c->gameObject().name == childName) return c;
  return nullptr;
}

// ---- GameObject ----

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(&world) {
  transform_.object_ = this;
}

// The Lifetime is shared and can outlive the object, so a Ref still holding it reads as empty from
// here on.
GameObject::~GameObject() { life_->alive = false; }

bool GameObject::activeInHierarchy() const {
  // Kept while the scene keeps its shape: only a switch, a re-parenting or a destruction,
  // which all count in the shape, changes the answer.
  const unsigned long long shape = world_->shape();
  if (activeAt_ == shape) return active_;
  bool on = life_->alive;
  for (const Transform* t = &transform_; on && t; t = t->parent()) on = t->gameObject().activeSelf_;
  activeAt_ = shape;
  active_ = on;
  return on;
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on || destroyed()) return;
  // Only the colliders in the branch change for the physics: a charge marker switched on
  // leaves the ray grid of the walls alone.
  poseEpoch += transform_.collidersBelow_.all != 0;
  fixedEpoch += transform_.collidersBelow_.fixed != 0;
  // Under an inactive parent, before and after are both false: the flag is kept for later, and the
  // world is not told of a change.
  bool before = activeInHierarchy();
  activeSelf_ = on;
  world_->reshaped();
  bool after = activeInHierarchy();
  if (before != after) world_->hierarchyChanged(*this, after);
}

// The component gets its owner and its index in components_ first, and is stored before the world
// hears of it.
void GameObject::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  c->index_ = static_cast<unsigned>(components_.size());
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_->attached(ref);
}

// ---- Component ----

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
std::shared_ptr<const Lifetime> Component::lifetime() const { return object_->lifetime(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  posesChanged();
  enabled_ = on;
  // On an inactive object only the flag changes. It is set before the world is called, so
  // isActiveAndEnabled() already gives the new answer there.
  if (!object_->activeInHierarchy()) return;
  if (on)
    world().activate(*this);
  else
    world().deactivate(*this);
}

void Component::invoke(const std::string& name, float delay, std::function<void()> fn) {
  world().clock().schedule(*this, name, delay, std::move(fn));
}
bool Component::isInvoking(const std::string& name) const { return world().clock().isScheduled(*this, name); }
void Component::cancelInvoke(const std::string& name) { world().clock().cancel(*this, name); }
void Component::startRoutine(Routine routine, const std::string& name) {
  world().startRoutine(*this, std::move(routine), name);
}

}  // namespace pf
