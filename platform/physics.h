// Box colliders, trigger volumes and ray casts.
//
// A trigger volume reports contacts with bodies: colliders on objects that carry a Rigidbody.
// Contacts are worked out once a frame from the current world poses (axis-aligned boxes
// around each collider; faces that only touch do not overlap). A volume that is switched off
// (disabled, or its object inactive) reports no new touch and no end, and forgets what it
// touched, so switching it on reports every body already inside as a new touch on the next
// pass. A destroyed or switched-off body reports no end either.
//
// A ray cast returns every solid collider it crosses within its length, nearest first, ties
// in creation order. Trigger volumes are never hit, nor is a collider that contains the ray's
// start (the caster's own, or one that only touches the start).
#pragma once
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace pf {

class Collider : public Component {
 public:
  Vec3 center{};
  Vec3 size{1, 1, 1};
  bool isTrigger = false;

  struct Box {
    Vec3 min, max;
  };
  Box worldBox() const;
  // Has a Rigidbody on its object: takes part in trigger contacts as a body.
  bool isBody() const;

 protected:
  void onDisable() override;  // a switched-off volume forgets what it touched
};

using BoxCollider = Collider;

// Marks the object's colliders as a moving body for trigger contacts.
class Rigidbody : public Component {};

struct RayHit {
  Collider* collider;
  Transform* transform;
  float distance;
  const std::string& tag() const;
};

class Physics {
 public:
  std::vector<RayHit> raycastAll(World& world, Vec3 origin, Vec3 direction, float length) const;
  // One contact pass (frame loop step 3).
  void step(World& world);
  void forget(const Collider& c);
  // Takes the contacts as they stand now without telling anyone (a saved board put back).
  void seedContacts(World& world);
  // The engine keeps every collider here, in creation order.
  void add(Collider* c) { colliders_.push_back(c); }
  void dropDestroyed();

 private:
  struct Contact {
    Ref<Collider> trigger;
    Ref<Collider> body;
  };
  std::vector<Contact> overlapsNow() const;
  std::vector<Contact> contacts_;
  std::vector<Collider*> colliders_;
};

}  // namespace pf
