#include "platform/world.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/ui.h"

namespace pf {

namespace {
// The order of a walk over every object (creation order) and its components.
bool walkOrder(const Component* a, const Component* b) {
  const unsigned long long sa = a->gameObject().seq(), sb = b->gameObject().seq();
  return sa < sb || (sa == sb && a->index() < b->index());
}

class HeadlessAudio : public AudioBackend {
 public:
  void play(const AudioSource&, const AudioClip&, bool) override {}
  void stop(const AudioSource&) override {}
};

// Pre-order walk of an object and its children, skipping branches switched off on their own.
template <class F>
void walkActive(GameObject& o, F&& f) {
  f(o);
  for (Transform* c : o.transform().children())
    if (c->gameObject().activeSelf()) walkActive(c->gameObject(), f);
}
}  // namespace

World::World() : services_(std::make_unique<Services>()), audio_(std::make_unique<HeadlessAudio>()) {
  services_->world_ = this;
}

World::~World() {
  // Routines first: their frames may hold references into components.
  routines_.clear();
  for (auto& o : objects_) o->life_->alive = false;
  remembered();
  posesChanged();
}

void World::setServices(std::unique_ptr<Services> s) {
  services_ = std::move(s);
  services_->world_ = this;
}

size_t World::nextTypeSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

// With TOMELI_VERIFY_SEARCHES set (the test suites set it), every search answered from its
// list is checked against the full walk, and a difference stops the program.
bool World::verifyingSearches() {
  static const bool on = std::getenv("TOMELI_VERIFY_SEARCHES") != nullptr;
  return on;
}

void World::searchMismatch() {
  std::fprintf(stderr, "world: a search by type differs from the full walk\n");
  std::abort();
}

GameObject& World::create(const std::string& name, Transform* parent) {
  reshaped();
  objects_.push_back(std::make_unique<GameObject>(*this, name));
  GameObject& o = *objects_.back();
  o.seq_ = ++seq_;
  // A destroyed parent is freed at the end of the frame; a child under it would dangle.
  if (parent && !parent->gameObject().destroyed()) {
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
  }
  return o;
}

GameObject& World::instantiate(const Prefab& prefab, const std::string& name, Vec3 position, Quat rotation,
                               Transform* parent) {
  beginBuild();
  GameObject& root = create(name, parent);
  root.transform().localPosition = position;
  root.transform().localRotation = rotation;
  if (prefab) prefab(root);
  endBuild();
  return root;
}

void World::endBuild() {
  if (buildDepth_ == 0 || --buildDepth_ > 0) return;
  // Hooks run in creation order; a hook may build more (it lands at the end of the list).
  for (size_t i = 0; i < pending_.size(); ++i) {
    Component* c = pending_[i];
    if (!c->object_->destroyed() && !c->created_ && c->object_->activeInHierarchy()) {
      c->created_ = true;
      c->onCreate();
    }
  }
  std::vector<Component*> todo;
  todo.swap(pending_);
  for (Component* c : todo)
    if (!c->object_->destroyed() && c->object_->activeInHierarchy()) activate(*c);
}

void World::attached(Component& c) {
  remembered();
  c.seq_ = ++seq_;
  // Body or not is settled here, once, not in every contact pass.
  GameObject& o = *c.object_;
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    physics_.add(col);
    col->body_ = o.getComponent<Rigidbody>() != nullptr;
    Transform::countColliders(&o.transform_, 1, col->body_ ? 0 : 1);
    if (col->body_) physics_.addBody(col);
  } else if (auto* ui = dynamic_cast<Control*>(&c)) {
    controls_.push_back(ui);
  } else if (dynamic_cast<Rigidbody*>(&c) && o.getComponent<Rigidbody>() == &c) {
    for (auto& other : o.components_)
      if (auto* oc = dynamic_cast<Collider*>(other.get()); oc && !oc->body_) {
        oc->body_ = true;
        Transform::countColliders(&o.transform_, 0, -1);
        physics_.addBody(oc);
      }
  }
  if (buildDepth_ > 0) {
    pending_.push_back(&c);
    return;
  }
  if (c.object_->activeInHierarchy()) activate(c);
}

void World::activate(Component& c) {
  if (buildDepth_ > 0) {
    pending_.push_back(&c);
    return;
  }
  if (!c.created_) {
    c.created_ = true;
    c.onCreate();
    if (c.object_->destroyed() || !c.object_->activeInHierarchy()) return;
  }
  if (c.enabled_ && !c.enabledHookOn_) {
    c.enabledHookOn_ = true;
    if (!c.started_) toStart_.push_back(&c);
    c.onEnable();
  }
}

void World::deactivate(Component& c) {
  if (c.enabledHookOn_) {
    c.enabledHookOn_ = false;
    c.onDisable();
  }
}

void World::hierarchyChanged(GameObject& root, bool nowActive) {
  std::vector<GameObject*> objs;
  walkActive(root, [&](GameObject& o) { objs.push_back(&o); });
  for (GameObject* o : objs) {
    if (!nowActive)
      for (auto& r : routines_)
        if (r->object.get() == o) kill(*r);
    for (size_t i = 0; i < o->components_.size(); ++i) {
      // A hook switched the branch back or destroyed it: the rest of this walk no longer holds.
      if (o->activeInHierarchy() != nowActive) break;
      if (nowActive)
        activate(*o->components_[i]);
      else
        deactivate(*o->components_[i]);
    }
  }
}

void World::destroy(GameObject& object) {
  if (object.destroyed()) return;
  posesChanged();
  std::vector<GameObject*> objs;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    objs.push_back(&o);
    for (Transform* c : o.transform().children()) collect(c->gameObject());
  };
  collect(object);
  for (GameObject* o : objs)
    if (o->activeInHierarchy())
      for (size_t i = 0; i < o->components_.size(); ++i) deactivate(*o->components_[i]);
  for (GameObject* o : objs)
    for (size_t i = 0; i < o->components_.size(); ++i)
      if (o->components_[i]->created_) o->components_[i]->onDestroy();
  for (GameObject* o : objs) o->life_->alive = false;
  remembered();
  posesChanged();  // a hook above may have cast a ray while they were still alive
  for (auto& r : routines_)
    if (!r->object) kill(*r);
  if (Transform* p = object.transform().parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &object.transform_), sib.end());
    const ColliderCount below = object.transform_.collidersBelow_;
    Transform::countColliders(p, -static_cast<int>(below.all), -static_cast<int>(below.fixed));
    object.transform_.parent_ = nullptr;
  }
  // Freed at the end of the next frame, never here: the caller may be a hook of the object
  // itself (a second single instance removing itself on creation) or hold the reference that
  // addComponent just returned.
  destroyedSome_ = true;
}

void World::freeDestroyed() {
  if (!destroyedSome_) return;
  destroyedSome_ = false;
  auto gone = [](Component* c) { return c->object_->destroyed(); };
  std::erase_if(pending_, gone);
  std::erase_if(toStart_, gone);
  std::erase_if(updaters_, gone);
  dropEndedRoutines();
  physics_.dropDestroyed();
  std::erase_if(controls_, [](Control* c) { return c->gameObject().destroyed(); });
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed(); });
}

std::vector<GameObject*> World::findAllWithTag(const std::string& text) const {
  std::vector<GameObject*> out;
  const Tag tag(text);
  for (auto& o : objects_)
    if (!o->destroyed() && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

GameObject* World::findByName(const std::string& name) const {
  for (auto& o : objects_)
    if (!o->destroyed() && o->name == name) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed() && !o->transform().parent()) out.push_back(o.get());
  return out;
}

size_t World::objectCount() const {
  size_t n = 0;
  for (auto& o : objects_) n += !o->destroyed();
  return n;
}

// ---- frame loop ----

void World::step(float dt) {
  stepping_ = true;
  clock_.advance(dt);
  runStarts();
  physics_.step(*this);
  pointerOver_ = isPointerOverControlNow(*this);
  pointerFrame_ = clock_.frameCount();
  for (size_t i = 0; i < updaters_.size(); ++i) {
    Component& c = *updaters_[i];
    if (c.enabledHookOn_ && c.object_->activeInHierarchy()) {
      c.update();
      someSkipUpdate_ = someSkipUpdate_ || c.noUpdate_;
    }
  }
  if (someSkipUpdate_) {
    std::erase_if(updaters_, [](Component* c) { return c->noUpdate_; });
    someSkipUpdate_ = false;
  }
  clock_.runDue();
  runRoutines();
  tweens_.step(dt);
  endFrame();
  stepping_ = false;
}

void World::runStarts() {
  // Starts made by starts run in a later round, as a walk that meets them again would.
  while (!toStart_.empty()) {
    startBatch_.swap(toStart_);
    std::sort(startBatch_.begin(), startBatch_.end(), walkOrder);
    for (size_t i = 0; i < startBatch_.size(); ++i) {
      Component& c = *startBatch_[i];
      if (c.started_ || !c.created_ || !c.enabledHookOn_ || !c.object_->activeInHierarchy()) continue;
      c.started_ = true;
      c.start();
      if (!c.noUpdate_) updaters_.insert(std::upper_bound(updaters_.begin(), updaters_.end(), &c, walkOrder), &c);
    }
    startBatch_.clear();
  }
}

void World::startRoutine(Component& owner, Routine routine, const std::string& name) {
  if (routine.done() || owner.object_->destroyed() || !owner.object_->activeInHierarchy()) return;
  // Entries of ended routines are kept for reuse: a start allocates nothing once warm.
  std::unique_ptr<RoutineEntry> e;
  if (spareRoutines_.empty()) {
    e = std::make_unique<RoutineEntry>();
  } else {
    e = std::move(spareRoutines_.back());
    spareRoutines_.pop_back();
    e->killed = e->running = false;
  }
  e->owner = &owner;
  e->object = &owner.gameObject();
  e->name = name;
  e->routine = std::move(routine);
  schedule(*e);
  routines_.push_back(std::move(e));
}

// A routine that is running now (it destroyed or switched off its own object) ends at its next wait.
void World::kill(RoutineEntry& e) {
  if (e.running)
    e.killed = true;
  else
    e.routine.reset();
}

void World::schedule(RoutineEntry& e) {
  e.readyFrame = clock_.frameCount() + 1;
  e.due = e.routine.waitKind() == WaitKind::seconds ? clock_.time() + e.routine.waitSeconds() : 0;
}

void World::stopRoutines(Component& owner, const std::string& name) {
  for (auto& r : routines_)
    if (r->owner == &owner && (name.empty() || r->name == name)) kill(*r);
}

size_t World::runningRoutines() const {
  size_t n = 0;
  for (auto& r : routines_) n += !r->routine.done() && r->object;
  return n;
}

void World::runRoutines() {
  const auto frame = clock_.frameCount();
  const double now = clock_.time();
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.routine.done()) continue;
    if (!e.object || !e.object->activeInHierarchy()) {
      e.routine.reset();
      continue;
    }
    if (e.readyFrame > frame || e.due > now + kTimeTolerance) continue;
    e.running = true;
    e.routine.resume();
    e.running = false;
    if (e.killed)
      e.routine.reset();
    else if (!e.routine.done())
      schedule(e);
  }
  dropEndedRoutines();
}

void World::dropEndedRoutines() {
  size_t kept = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto& r = routines_[i];
    if (r->routine.done() && !r->running) {
      r->routine.reset();
      r->object.reset();
      spareRoutines_.push_back(std::move(r));
    } else if (kept++ != i) {
      routines_[kept - 1] = std::move(r);
    }
  }
  routines_.resize(kept);
}

bool World::idle() const { return runningRoutines() == 0 && clock_.pending() == 0 && tweens_.running() == 0; }

void World::endFrame() {
  if (pendingScene_ >= 0) {
    int s = pendingScene_;
    pendingScene_ = -1;
    stepping_ = false;
    loadSceneNow(s);
    stepping_ = true;
  }
  freeDestroyed();
  input_.endFrame();
}

// ---- notifications and scenes ----

void World::notifyPause(bool paused) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject& o = *objects_[i];
    if (o.destroyed()) continue;
    for (size_t j = 0; j < o.components_.size(); ++j)
      if (o.components_[j]->created_) o.components_[j]->onPause(paused);
  }
}

void World::notifyQuit() {
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject& o = *objects_[i];
    if (o.destroyed()) continue;
    for (size_t j = 0; j < o.components_.size(); ++j)
      if (o.components_[j]->created_) o.components_[j]->onQuit();
  }
}

void World::addScene(int index, std::function<void(World&)> build) { scenes_[index] = std::move(build); }

void World::loadScene(int index) { pendingScene_ = index; }

void World::loadSceneNow(int index) {
  auto it = scenes_.find(index);
  if (it == scenes_.end()) return;
  for (GameObject* r : roots()) destroy(*r);
  sceneIndex_ = index;
  ++scenesLoaded_;
  beginBuild();
  it->second(*this);
  endBuild();
}

}  // namespace pf
