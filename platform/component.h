// The component base: the hooks the engine calls on the game's components.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ref.h"

namespace pf {

class GameObject;
class Transform;
class World;
class Collider;
class Routine;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  template <class T>
  T* getComponent() const;

  // Enabled flag of this component; hooks follow it while the object is active.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  std::shared_ptr<const Lifetime> lifetime() const;
  unsigned index() const { return index_; }  // place among its object's components
  unsigned long long creation() const { return seq_; }  // creation order, across the world

  // Delayed calls by name: `fn` runs on the first frame at or after now + delay.
  void invoke(const std::string& name, float delay, std::function<void()> fn);
  bool isInvoking(const std::string& name) const;
  void cancelInvoke(const std::string& name);
  // A resumable routine; its first step has already run by the time this is called.
  void startRoutine(Routine routine, const std::string& name = {});

 protected:
  // Hooks, in the order the engine may call them.
  virtual void onCreate() {}   // once, when the object is first active (a built level: all before any start)
  virtual void onEnable() {}   // each time it becomes enabled on an active object
  virtual void start() {}      // once, before its first frame step
  virtual void update() { noUpdate_ = true; }  // each frame while enabled on an active object
  virtual void onDisable() {}  // each time it stops being enabled on an active object
  virtual void onDestroy() {}
  virtual void onTouchBegin(Collider& /*other*/) {}  // trigger volume contacts, both sides
  virtual void onTouchEnd(Collider& /*other*/) {}
  virtual void onPause(bool /*paused*/) {}
  virtual void onQuit() {}

 private:
  friend class World;
  friend class GameObject;
  friend class Physics;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledHookOn_ = false;  // onEnable ran without a matching onDisable
  bool noUpdate_ = false;       // its class has no frame step (the base one ran): left out of the loop
  unsigned long long seq_ = 0;  // creation order
  unsigned index_ = 0;          // place among its object's components
};

}  // namespace pf
