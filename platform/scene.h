// Scene objects: a name, a tag, an active flag, a transform and components.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/pose_epoch.h"
#include "platform/ref.h"
#include "platform/tag.h"

namespace pf {

class Transform {
 public:
  Transform() {
    localPosition.watch(&collidersBelow_);
    localRotation.watch(&collidersBelow_);
    localScale.watch(&collidersBelow_);
  }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  GameObject& gameObject() const { return *object_; }
  std::shared_ptr<const Lifetime> lifetime() const;

  Tracked<Vec3> localPosition{};
  Tracked<Quat> localRotation{};
  Tracked<Vec3> localScale{1.0f, 1.0f, 1.0f};

  Vec3 position() const;  // world
  void setPosition(Vec3 world);
  Quat rotation() const;  // world
  void setRotation(Quat world);
  Vec3 lossyScale() const;
  // World axes of this transform.
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }

  // Turns by Euler degrees about its own axes, or about the world's.
  void rotate(Vec3 eulerDegrees, bool aboutWorldAxes = false);

  // A collider lies on this object or below it: its pose moves what the physics sees.
  bool carriesColliders() const { return collidersBelow_.all != 0; }
  // One of them has no Rigidbody: its pose moves the fixed count (pose_epoch.h).
  bool carriesFixedColliders() const { return collidersBelow_.fixed != 0; }

  Transform* parent() const { return parent_; }
  // Re-parents; keepWorldPose keeps the world position and rotation.
  void setParent(Transform* parent, bool keepWorldPose = true);
  Transform& root();
  const std::vector<Transform*>& children() const { return children_; }
  Transform* find(const std::string& childName) const;

  Vec3 transformPoint(Vec3 local) const;
  // One walk up the parents: a local point in world space, the world rotation and lossy scale.
  void worldPose(Vec3 local, Vec3& point, Quat& rotation, Vec3& scale) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  ColliderCount collidersBelow_;  // colliders on this object and below: its pose moves them
  // Adds to the counts of `from` and every transform above it.
  static void countColliders(Transform* from, int all, int fixed);
};

class GameObject {
 public:
  GameObject(World& world, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;
  Tag tag;  // "Untagged" until set

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool on);
  bool destroyed() const { return !life_->alive; }
  unsigned long long seq() const { return seq_; }  // creation order
  std::shared_ptr<const Lifetime> lifetime() const { return life_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  void attach(std::unique_ptr<Component> c);

  World* world_;
  Transform transform_;
  bool activeSelf_ = true;
  std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
  std::vector<std::unique_ptr<Component>> components_;
  unsigned long long seq_ = 0;
  mutable unsigned long long activeAt_ = ~0ull;  // the world's shape when active_ was found
  mutable bool active_ = false;
};

template <class T>
T* GameObject::getComponentInChildren() const {
  if (auto* t = getComponent<T>()) return t;
  for (Transform* c : transform_.children())
    if (auto* t = c->gameObject().getComponentInChildren<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace pf
