// Box colliders, trigger volumes and ray casts.
//
// A trigger volume reports contacts with bodies: colliders on objects that carry a Rigidbody.
// Contacts are worked out once a frame from the current world poses (axis-aligned boxes
// around each collider; faces that only touch do not overlap). A volume that is switched off
// (disabled, or its object inactive) reports no new touch and no end, and forgets what it
// touched, so switching it on reports every body already inside as a new touch on the next
// pass. A destroyed or switched-off body reports no end either. A pass in a frame in which no
// collider moved, switched or changed (see pose_epoch.h) finds what the last one found, and
// is skipped.
//
// A ray cast returns every solid collider it crosses within its length, nearest first, ties
// in creation order. Trigger volumes are never hit, nor is a collider that contains the ray's
// start (the caster's own, or one that only touches the start). Casts look colliders up on a
// grid of the board's cells (ray_grid.h); the full scan stays as the reference they answer.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/pose_epoch.h"
#include "platform/ray_grid.h"
#include "platform/tag.h"

namespace pf {

class Collider : public Component {
 public:
  Tracked<Vec3> center{};
  Tracked<Vec3> size{1.0f, 1.0f, 1.0f};
  TrackedFlag isTrigger = false;

  struct Box {
    Vec3 min, max;
  };
  Box worldBox() const;
  // Has a Rigidbody on its object: takes part in trigger contacts as a body.
  bool isBody() const { return body_; }

 protected:
  void onDisable() override;  // a switched-off volume forgets what it touched

 private:
  friend class World;
  bool body_ = false;  // set by the engine when the collider or a Rigidbody joins the object
};

using BoxCollider = Collider;

// Marks the object's colliders as a moving body for trigger contacts.
class Rigidbody : public Component {};

struct RayHit {
  Collider* collider;
  Transform* transform;
  float distance;
  unsigned long long order = 0;  // the collider's creation number, for ties
  const Tag& tag() const;
};

class Physics {
 public:
  std::vector<RayHit> raycastAll(World& world, Vec3 origin, Vec3 direction, float length) const;
  // The same into `out` (emptied first): no allocation once `out` has room.
  void raycastAll(Vec3 origin, Vec3 direction, float length, std::vector<RayHit>& out) const;
  // The reference the grid answers exactly: every collider tested, no index.
  void raycastAllBruteForce(Vec3 origin, Vec3 direction, float length, std::vector<RayHit>& out) const;
  // One contact pass (frame loop step 3).
  void step(World& world);
  void forget(const Collider& c);
  // Takes the contacts as they stand now without telling anyone (a saved board put back).
  void seedContacts(World& world);
  // The engine keeps every collider here, in creation order.
  void add(Collider* c);
  void addBody(Collider* c);
  // The volume-body pairs that overlap now: volumes in creation order, each one's bodies in
  // creation order. Found by a sweep along x; the full scan of every pair is the reference.
  using Pair = std::pair<Collider*, Collider*>;
  void overlapping(std::vector<Pair>& out) const;
  void overlappingByFullScan(std::vector<Pair>& out) const;
  void dropDestroyed();

 private:
  struct Contact {
    Ref<Collider> trigger;
    Ref<Collider> body;
  };
  void overlapsNow(std::vector<Contact>& now) const;
  void overlappingChecked() const;  // into pairs_, checked against the full scan when verifying
  // keep: take the volumes in play and their boxes from the last pass when nothing that
  // decides them changed; the full scan gathers afresh.
  void gather(bool keep) const;
  std::vector<Contact> contacts_;
  std::vector<Collider*> colliders_, bodies_;
  // Scratch kept between frames, so a pass allocates nothing once warm.
  mutable std::vector<Collider*> triggers_, triggersNow_, bodiesNow_;  // volumes, and this pass's
  mutable std::uint64_t triggersAt_ = ~std::uint64_t{0}, triggersNowAt_ = ~std::uint64_t{0};
  mutable bool triggersFixed_ = true;              // no volume is a body
  mutable std::vector<Collider::Box> triggerBoxes_;  // of triggersNow_
  mutable std::vector<Collider::Box> bodyBoxes_;
  mutable std::vector<unsigned> sweep_, candidates_;  // bodies by left edge; a volume's finds
  mutable std::vector<float> sweepKeys_;
  mutable std::vector<Pair> pairs_, verifyPairs_;
  mutable std::vector<RayHit> verifyHits_;
  std::vector<Contact> now_, ended_, begun_;
  mutable RayGrid grid_, bodyGrid_;  // colliders without and with a Rigidbody
  // The pose count at the last contact pass; a pass with nothing changed since is skipped.
  std::uint64_t passEpoch_ = ~std::uint64_t{0};
  bool contactsEdited_ = false;  // forget() ran since
};

}  // namespace pf
