// The engine: the scene's objects, the frame loop, and the engine's parts (clock, physics,
// tweens, input, audio, services, random numbers). Headless by default; a front-end plugs in
// its own audio backend and services. The order of work in one frame is written in clock.h.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/tween.h"

namespace pf {

class Control;

// Builds the children of a freshly made root object (a level template, say).
using Prefab = std::function<void(GameObject& root)>;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects. Made active, with no components, under `parent` or at the top.
  GameObject& create(const std::string& name, Transform* parent = nullptr);
  // Builds a template under a new root at a pose; every component it makes gets its creation
  // hook (then its enable hook) once the whole template is built, before any of them starts.
  GameObject& instantiate(const Prefab& prefab, const std::string& name, Vec3 position = {},
                          Quat rotation = {}, Transform* parent = nullptr);
  // Groups building work the same way: hooks wait until the outermost endBuild().
  void beginBuild() { ++buildDepth_; }
  void endBuild();
  // Gone at once, with its children: no search finds them after this call.
  void destroy(GameObject& object);

  // Searches see active objects only, in creation order. A search by type is answered from
  // a list kept for the type while the scene keeps its shape (no object made, destroyed,
  // switched on or off or re-parented, no component added): the game's rules search every
  // frame, and a walk with a cast of every component was most of a headless frame.
  template <class T>
  std::vector<T*> findAll() const {
    const std::vector<void*>& found = listOf<T>();
    std::vector<T*> out;
    out.reserve(found.size());
    for (void* t : found) out.push_back(static_cast<T*>(t));
    return out;
  }
  template <class T>
  T* findOne() const {
    const std::vector<void*>& found = listOf<T>();
    return found.empty() ? nullptr : static_cast<T*>(found.front());
  }
  // Counts every change of the scene's shape (see findAll).
  unsigned long long shape() const { return shape_; }
  std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
  GameObject* findByName(const std::string& name) const;  // active or not
  std::vector<GameObject*> roots() const;                 // live top-level objects
  size_t objectCount() const;                              // live objects

  // The frame loop.
  void step(float dt);
  double time() const { return clock_.time(); }
  float deltaTime() const { return clock_.deltaTime(); }

  // Application notifications. They reach every created component, active or not, so that
  // an object switched off after use still hears the pause and quit that save its data.
  void notifyPause(bool paused);
  void notifyQuit();

  // Scenes by index; a load requested during a frame happens at its end.
  void addScene(int index, std::function<void(World&)> build);
  void loadScene(int index);      // at the end of the current (or next) frame
  void loadSceneNow(int index);   // at once, from outside the frame loop
  int sceneIndex() const { return sceneIndex_; }
  int scenesLoaded() const { return scenesLoaded_; }

  Clock& clock() { return clock_; }
  Physics& physics() { return physics_; }
  Tweens& tweens() { return tweens_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Recorder& recorder() { return recorder_; }
  Services& services() { return *services_; }
  void setServices(std::unique_ptr<Services> s);
  AudioBackend& audio() { return *audio_; }
  void setAudioBackend(std::unique_ptr<AudioBackend> b) { audio_ = std::move(b); }

  // Routines (see routine.h); Component::startRoutine comes here.
  void startRoutine(Component& owner, Routine routine, const std::string& name);
  void stopRoutines(Component& owner, const std::string& name);
  size_t runningRoutines() const;
  // The pointer-over-control answer taken when this frame's updates began (see ui.h).
  bool pointerSnapshot(bool& over) const {
    over = pointerOver_;
    return stepping_ && pointerFrame_ == clock_.frameCount();
  }

  // Every user-interface control made, registered as it is attached (destroyed ones leave at
  // the end of the frame; test destroyed() and the active flags when reading).
  const std::vector<Control*>& controls() const { return controls_; }

  // Anything still waiting to happen: routines, delayed calls, tweens.
  bool idle() const;
  // f(owner, name) for every routine still running.
  template <class F>
  void forEachRoutine(F&& f) const {
    for (auto& r : routines_)
      if (!r->routine.done() && r->object) f(r->owner, r->name);
  }

  // Walks every live object in creation order (front-ends and tools read the scene this way).
  template <class F>
  void forEachObject(F&& f) const {
    for (auto& o : objects_)
      if (!o->destroyed()) f(*o);
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void attached(Component& c);
  void activate(Component& c);
  void deactivate(Component& c);
  void hierarchyChanged(GameObject& o, bool nowActive);
  void runStarts();
  void runRoutines();
  void endFrame();
  void freeDestroyed();

  struct RoutineEntry {
    Component* owner;
    Ref<GameObject> object;
    std::string name;
    Routine routine;
    double due = 0;
    unsigned long long readyFrame = 0;
    bool running = false, killed = false;
  };
  void schedule(RoutineEntry& e);
  void dropEndedRoutines();
  void kill(RoutineEntry& e);

  // The searches' lists by type: slot numbers are handed out once a program, by type. The
  // components of a type change only when a component is added or an object destroyed; which
  // of them a search sees changes with every switch or re-parenting, which leaves the cast
  // of each component alone.
  struct TypeList {
    unsigned long long members = 0, shape = 0;
    bool filled = false;
    std::vector<std::pair<void*, const GameObject*>> all;  // T* and its object, in search order
    std::vector<void*> items;                             // those on active objects
  };
  static size_t nextTypeSlot();
  template <class T>
  static size_t typeSlot() {
    static const size_t slot = nextTypeSlot();
    return slot;
  }
  static bool verifyingSearches();
  [[noreturn]] static void searchMismatch();
  template <class T>
  const std::vector<void*>& listOf() const {
    const size_t slot = typeSlot<T>();
    if (slot >= lists_.size()) lists_.resize(slot + 1);
    TypeList& l = lists_[slot];
    if (!l.filled || l.members != members_) {
      l.all.clear();
      for (auto& o : objects_) {
        if (o->destroyed()) continue;
        for (auto& c : o->components())
          if (auto* t = dynamic_cast<T*>(c.get())) l.all.emplace_back(t, o.get());
      }
      l.members = members_;
      l.filled = true;
      l.shape = shape_ - 1;
    }
    if (l.shape != shape_) {
      l.items.clear();
      for (auto& [t, o] : l.all)
        if (o->activeInHierarchy()) l.items.push_back(t);
      l.shape = shape_;
    } else if (verifyingSearches()) {
      std::vector<void*> full;
      for (auto& o : objects_) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
          if (auto* t = dynamic_cast<T*>(c.get())) full.push_back(t);
      }
      if (full != l.items) searchMismatch();
    }
    return l.items;
  }
  // A component added or an object destroyed; an object switched or re-parented.
  void remembered() {
    ++members_;
    ++shape_;
  }
  void reshaped() { ++shape_; }

  std::vector<std::unique_ptr<GameObject>> objects_;
  unsigned long long members_ = 0, shape_ = 0;
  mutable std::vector<TypeList> lists_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_, spareRoutines_;
  std::vector<Component*> pending_;
  std::vector<Control*> controls_;
  // Enabled but not started yet, and started with a frame step of their own (in the order a
  // walk over every object's components would meet them), so a frame walks only these.
  std::vector<Component*> toStart_, startBatch_, updaters_;
  bool someSkipUpdate_ = false;
  int buildDepth_ = 0;
  unsigned long long seq_ = 0;
  bool stepping_ = false;
  bool destroyedSome_ = false;
  bool pointerOver_ = false;
  unsigned long long pointerFrame_ = 0;

  Clock clock_;
  Physics physics_;
  Tweens tweens_;
  Input input_;
  Random random_;
  Recorder recorder_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<AudioBackend> audio_;

  std::map<int, std::function<void(World&)>> scenes_;
  int sceneIndex_ = -1;
  int pendingScene_ = -1;
  int scenesLoaded_ = 0;
};

}  // namespace pf
