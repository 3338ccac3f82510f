/*
 * Checks how trigger volumes report bodies that come and go, and what a ray cast returns. The
 * touch tests place objects, step the world and compare the lines that probes logged, so a change
 * to a pose or a switch shows up after a step. The expected logs are exact, which fixes the order
 * too: the volume is told before the body. The ray tests query the physics directly after placing
 * boxes, with no step between the two. Where a test loops over cases in one world, it destroys the
 * objects made for a case and steps before the next.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/world.h"

using pf::Collider;
using pf::GameObject;
using pf::Vec3;
using pftest::kDt;
using pftest::Log;
using pftest::Probe;

namespace {

// A unit trigger volume at the origin, and bodies (collider + Rigidbody) that a test moves about.
struct Touches : ::testing::Test, pftest::WorldFixture {
  // Members are built in declaration order, after the base that holds the world, so the volume
  // exists before its collider is added.
  GameObject& volume = world.create("volume");
  Collider& trigger = volume.addComponent<Collider>();
  Touches() {
    trigger.isTrigger = true;
    // The probe is called "vol" and the object "volume". In "vol.begin b" the volume is the
    // listener; in "b.begin volume" it is the one being touched.
    probe(volume, "vol");
  }
  // The probe takes the object's own name here, so a body's name appears on both sides of the log:
  // as listener in its own lines and as the other party in the volume's.
  GameObject& body(const std::string& name, Vec3 at) {
    GameObject& b = world.create(name);
    b.transform().localPosition = at;
    b.addComponent<Collider>();
    b.addComponent<pf::Rigidbody>();
    probe(b, name);
    return b;
  }
  // The touch lines logged since the last call.
  Log touches() {
    // Lines of other kinds are taken from the log as well and dropped. The dot and the space in
    // the patterns match the form "vol.begin b", not a name that merely contains "begin".
    Log out;
    for (auto& l : take())
      if (l.find(".begin ") != std::string::npos || l.find(".end ") != std::string::npos) out.push_back(l);
    return out;
  }
  // Lines from all the stepped frames come back in one log, so an empty result for three frames
  // means that none of the three reported a touch.
  Log stepTouches(int frames = 1) {
    pftest::stepFrames(world, frames);
    return touches();
  }
};

// Boxes have side 1. With the body at x 3 it spans 2.5 to 3.5, clear of the volume's -0.5 to 0.5;
// at x 0.5 it spans 0 to 1 and overlaps.
TEST_F(Touches, ABodyEnteringAndLeavingIsToldToBothSides) {
  GameObject& b = body("b", {3, 0, 0});
  EXPECT_TRUE(stepTouches().empty());
  b.transform().localPosition = {0.5f, 0, 0};
  EXPECT_EQ(stepTouches(), (Log{"vol.begin b", "b.begin volume"}));
  EXPECT_TRUE(stepTouches(3).empty()) << "staying inside is no new touch";
  b.transform().localPosition = {3, 0, 0};
  EXPECT_EQ(stepTouches(), (Log{"vol.end b", "b.end volume"}));
}

TEST_F(Touches, OverlapIsWorkedOutFromSizeCentreScaleAndWorldPose) {
  // Boxes overlap only when they share some depth on each axis. At x 0.99 two unit boxes share
  // 0.01 and touch; at 1 their faces merely meet, which does not count. Centre z 2 with size 3
  // covers z 0.5 to 3.5, so a body at z 3 is inside, while one at z 0 ends exactly at 0.5 and is
  // not. Size or scale 3 reaches x 1.5, past the near face at 1.1 of a body at 1.6. A scale of -1
  // turns centre x 1 into -1.
  struct Case {
    const char* name;
    Vec3 volumeCentre, volumeSize, volumeScale, bodyAt;
    bool touching;
  } cases[] = {
      {"overlapping", {}, {1, 1, 1}, {1, 1, 1}, {0.99f, 0, 0}, true},
      {"faces only touch", {}, {1, 1, 1}, {1, 1, 1}, {1, 0, 0}, false},
      {"apart", {}, {1, 1, 1}, {1, 1, 1}, {1.5f, 0, 0}, false},
      {"corner faces touch", {}, {1, 1, 1}, {1, 1, 1}, {1, 1, 0}, false},
      {"centre moves the box", {0, 0, 2}, {1, 1, 3}, {1, 1, 1}, {0, 0, 3}, true},
      {"centre moves it away", {0, 0, 2}, {1, 1, 3}, {1, 1, 1}, {0, 0, 0}, false},
      {"size grows it", {}, {3, 1, 1}, {1, 1, 1}, {1.6f, 0, 0}, true},
      {"scale grows it", {}, {1, 1, 1}, {3, 1, 1}, {1.6f, 0, 0}, true},
      {"height counts", {}, {1, 1, 1}, {1, 1, 1}, {0, 2, 0}, false},
      {"a mirrored volume covers the same box", {}, {1, 1, 1}, {-1, 1, 1}, {0.3f, 0, 0}, true},
      {"a mirrored volume with its centre moved", {1, 0, 0}, {1, 1, 1}, {-1, 1, 1}, {-1, 0, 0}, true},
  };
  for (const auto& c : cases) {
    trigger.center = c.volumeCentre;
    trigger.size = c.volumeSize;
    volume.transform().localScale = c.volumeScale;
    // A fresh body per case has no earlier contact with the volume, so an overlap must show as a
    // begin.
    GameObject& b = body("b", c.bodyAt);
    Log got = stepTouches();
    EXPECT_EQ(!got.empty(), c.touching) << c.name;
    // The step lets the world finish the removal, and take() throws away what was logged
    // meanwhile, so the next case reads its own lines.
    world.destroy(b);
    world.step(kDt);
    take();
  }
}

TEST_F(Touches, BodiesFollowTheirParentsAndTurnedVolumesCoverTheirTurnedBox) {
  GameObject& carrier = world.create("carrier");
  carrier.transform().localPosition = {5, 0, 0};
  GameObject& b = body("b", {0, 0, 0});
  // With false the local position stays zero, so the body jumps to the carrier at x 5, outside the
  // volume's x range of -1.5 to 1.5.
  b.transform().setParent(&carrier.transform(), false);
  trigger.size = {3, 1, 1};
  EXPECT_TRUE(stepTouches().empty());
  carrier.transform().localPosition = {0, 0, 1.5f};  // the body stands at z 1.5, outside the long volume
  EXPECT_TRUE(stepTouches().empty());
  // The body spans z 1 to 2. Before the turn the volume reaches z 0.5; afterwards its long side
  // reaches 1.5, and the two overlap by 0.5.
  volume.transform().localRotation = pf::Quat::angleAxis(90, {0, 1, 0});  // now long in z
  EXPECT_EQ(stepTouches(), (Log{"vol.begin b", "b.begin volume"}));
}

// Three colliders overlap at the origin, yet without a Rigidbody neither the plain collider nor
// the second volume counts as something that touches.
TEST_F(Touches, OnlyCollidersWithARigidbodyAreBodies) {
  GameObject& plain = world.create("plain");
  plain.addComponent<Collider>();
  probe(plain, "plain");
  GameObject& otherVolume = world.create("otherVolume");
  otherVolume.addComponent<Collider>().isTrigger = true;
  EXPECT_TRUE(stepTouches(2).empty());
  plain.addComponent<pf::Rigidbody>();  // becomes a body: now it touches both volumes
  // There are two touches but three lines, because otherVolume has no probe to log its side.
  EXPECT_EQ(stepTouches(), (Log{"vol.begin plain", "plain.begin volume", "plain.begin otherVolume"}));
}

// Ways to switch a volume off: each reports no end, nothing while off, and on return every
// body already inside as a new touch on the next pass.
TEST_F(Touches, ASwitchedOffVolumeReportsNothingAndOnReturnEveryBodyInside) {
  GameObject& holder = world.create("holder");
  volume.transform().setParent(&holder.transform());
  // Each way gets the same scenario, so disabling the collider, the object or its parent must look
  // alike from outside.
  struct Way {
    const char* name;
    std::function<void(bool)> set;
  } ways[] = {
      {"collider disabled", [&](bool on) { trigger.setEnabled(on); }},
      {"object switched off", [&](bool on) { volume.setActive(on); }},
      {"parent switched off", [&](bool on) { holder.setActive(on); }},
  };
  for (const auto& way : ways) {
    GameObject& stays = body("stays", {0, 0, 0});
    GameObject& leaves = body("leaves", {0.2f, 0, 0});
    GameObject& arrives = body("arrives", {4, 0, 0});
    // Two bodies inside, each reported to both sides, make four lines; "arrives" is still at x 4.
    EXPECT_EQ(stepTouches().size(), 4u) << way.name;
    way.set(false);
    EXPECT_TRUE(stepTouches().empty()) << way.name;
    // One body leaves and another enters while the volume is off. On return the volume must go by
    // where bodies are now: "leaves" gets no late end, "stays" begins again although it did not
    // move.
    leaves.transform().localPosition = {4, 0, 0};
    arrives.transform().localPosition = {-0.2f, 0, 0};
    EXPECT_TRUE(stepTouches(2).empty()) << way.name;
    way.set(true);
    EXPECT_EQ(stepTouches(),
              (Log{"vol.begin stays", "stays.begin volume", "vol.begin arrives", "arrives.begin volume"}))
        << way.name;
    for (GameObject* o : {&stays, &leaves, &arrives}) world.destroy(*o);
    world.step(kDt);
    take();
  }
}

TEST_F(Touches, OffAndOnWithinOneFrameReportsTheBodiesInsideAgain) {
  body("b", {0, 0, 0});
  EXPECT_EQ(stepTouches().size(), 2u);
  // No step runs between off and on, so this fails if the physics merely compares the enabled
  // state from one pass to the next. The old contact must be forgotten at the switch itself.
  trigger.setEnabled(false);
  trigger.setEnabled(true);
  EXPECT_EQ(stepTouches(), (Log{"vol.begin b", "b.begin volume"}));
  // The same from a frame step: seen on the next pass.
  world.create("switcher").addComponent<Probe>().whenUpdated = [&](Probe& p) {
    // Switching on each update would forget the contact again and again; limiting it to the first
    // leaves one new begin to look for.
    if (p.updates != 1) return;
    trigger.setEnabled(false);
    trigger.setEnabled(true);
  };
  // The switch happens too late for the touch pass of its own step, so that step is silent and the
  // begins arrive one step later.
  EXPECT_TRUE(stepTouches().empty());
  EXPECT_EQ(stepTouches(), (Log{"vol.begin b", "b.begin volume"}));
}

TEST_F(Touches, ADestroyedOrSwitchedOffBodyReportsNoEnd) {
  GameObject& doomed = body("doomed", {0, 0, 0});
  GameObject& hidden = body("hidden", {0, 0, 0});
  EXPECT_EQ(stepTouches().size(), 4u);
  // Both bodies vanish while inside. Neither the destroyed one nor the inactive one yields an end,
  // and the inactive one starts afresh when it returns.
  world.destroy(doomed);
  hidden.setActive(false);
  EXPECT_TRUE(stepTouches(2).empty());
  hidden.setActive(true);
  EXPECT_EQ(stepTouches(), (Log{"vol.begin hidden", "hidden.begin volume"}));
}

// A volume switched off by a touch handler hears nothing more in that pass, begin or end.
TEST_F(Touches, AHandlerThatSwitchesTheVolumeOffEndsItsReportsAtOnce) {
  // The begin round starts both bodies outside at x 4 and moves them in; the end round starts them
  // inside and moves them out.
  for (bool begin : {true, false}) {
    GameObject& a = body("a", {begin ? 4.0f : 0.0f, 0, 0});
    GameObject& b = body("b", {begin ? 4.0f : 0.1f, 0, 0});
    // Settles the starting contacts before the handler exists. In the end round this consumes the
    // begins, without which there would be nothing to end.
    stepTouches();
    Probe& guard = volume.addComponent<Probe>();
    auto off = [&](Probe&, Collider&) { trigger.setEnabled(false); };
    (begin ? guard.whenTouchBegins : guard.whenTouchEnds) = off;
    for (GameObject* o : {&a, &b}) o->transform().localPosition = {begin ? 0.0f : 4.0f, 0, 0};
    std::string kind = begin ? "begin" : "end";
    // The handler runs while the volume is being told about "a". The body's side of that same
    // touch is still delivered, but nothing about "b" follows.
    EXPECT_EQ(stepTouches(), (Log{"vol." + kind + " a", "a." + kind + " volume"})) << kind;
    // This probe stays on the volume for the next round. Left in place, its begin handler would
    // switch the trigger off as soon as the end round's bodies started inside.
    guard.whenTouchBegins = guard.whenTouchEnds = nullptr;
    world.destroy(a);
    world.destroy(b);
    trigger.setEnabled(true);
    stepTouches();
  }
}

// ---- ray casts ----

struct Rays : ::testing::Test {
  pf::World world;
  GameObject& box(const std::string& name, const std::string& tag, Vec3 at, Vec3 size = {1, 1, 1}) {
    GameObject& o = world.create(name);
    o.tag = tag;
    o.transform().localPosition = at;
    o.addComponent<Collider>().size = size;
    return o;
  }
  // Gives the hits as "name:tag" in the order returned, and checks on the way that a hit's
  // transform and collider belong to the same object.
  std::vector<std::string> cast(Vec3 from, Vec3 dir, float length) {
    std::vector<std::string> out;
    for (auto& h : world.physics().raycastAll(world, from, dir, length)) {
      EXPECT_EQ(&h.transform->gameObject(), &h.collider->gameObject());
      out.push_back(h.transform->gameObject().name + ":" + h.tag().str());
    }
    return out;
  }
};

TEST_F(Rays, EveryHitWithinTheLengthComesNearestFirstWithItsTagAndTransform) {
  box("self", "Block", {0, 0, 0});  // contains the start: never hit
  box("wall", "Wall", {3, 0, 0});
  box("block", "Block", {1, 0, 0});
  box("blocker", "BlockRay", {2, 0, 0});
  box("far", "Wall", {9, 0, 0});
  box("behind", "Wall", {-2, 0, 0});
  box("aside", "Wall", {2, 1, 0});
  auto hits = world.physics().raycastAll(world, {0, 0, 0}, {1, 0, 0}, 5);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].transform, &world.findByName("block")->transform());
  EXPECT_EQ(hits[0].tag(), "Block");
  EXPECT_FLOAT_EQ(hits[0].distance, 0.5f);
  EXPECT_FLOAT_EQ(hits[1].distance, 1.5f);
  EXPECT_FLOAT_EQ(hits[2].distance, 2.5f);
  EXPECT_EQ(cast({0, 0, 0}, {1, 0, 0}, 5), (std::vector<std::string>{"block:Block", "blocker:BlockRay", "wall:Wall"}));
  // The length is measured in world units, not in multiples of the direction vector.
  EXPECT_EQ(cast({0, 0, 0}, {3, 0, 0}, 5), cast({0, 0, 0}, {1, 0, 0}, 5)) << "the direction need not be unit length";
  // The wall's near face is at 2.5, so a length of 2.4 just misses it.
  EXPECT_EQ(cast({0, 0, 0}, {1, 0, 0}, 2.4f), (std::vector<std::string>{"block:Block", "blocker:BlockRay"}));
  EXPECT_EQ(cast({0, 0, 0}, {-1, 0, 0}, 5), (std::vector<std::string>{"behind:Wall"}));
  EXPECT_TRUE(cast({0, 0, 0}, {0, 0, 0}, 5).empty());
  EXPECT_TRUE(cast({0, 0, 0}, {1, 0, 0}, 0.4f).empty());
}

TEST_F(Rays, TriggersStartsInsideFacesAtTheStartAndSwitchedOffCollidersAreNeverHit) {
  // Each case alters a unit box at x 2. At x 0.5 the box spans 0 to 1, so its face lies on the
  // start and is not hit. At y 0.5 its lower face lies along the ray, which is a miss; at y 0.45
  // the ray runs 0.05 inside it, which is a hit.
  struct Case {
    const char* name;
    std::function<void(GameObject&)> make;
    bool hit;
  } cases[] = {
      {"a plain box", [](GameObject&) {}, true},
      {"a trigger volume", [](GameObject& o) { o.getComponent<Collider>()->isTrigger = true; }, false},
      {"a box holding the start", [](GameObject& o) { o.transform().localPosition = {0.3f, 0, 0}; }, false},
      {"a box whose face touches the start", [](GameObject& o) { o.transform().localPosition = {0.5f, 0, 0}; }, false},
      {"a disabled collider", [](GameObject& o) { o.getComponent<Collider>()->setEnabled(false); }, false},
      {"an inactive object", [](GameObject& o) { o.setActive(false); }, false},
      {"a destroyed object", [this](GameObject& o) { world.destroy(o); }, false},
      {"a box the ray only grazes", [](GameObject& o) { o.transform().localPosition = {2, 0.5f, 0}; }, false},
      {"a box the ray crosses off-centre", [](GameObject& o) { o.transform().localPosition = {2, 0.45f, 0}; }, true},
      {"a mirrored box", [](GameObject& o) { o.transform().localScale = {-1, 1, -1}; }, true},
  };
  for (const auto& c : cases) {
    GameObject& o = box("it", "Wall", {2, 0, 0});
    c.make(o);
    EXPECT_EQ(cast({0, 0, 0}, {1, 0, 0}, 10).size(), c.hit ? 1u : 0u) << c.name;
    // For the destroyed case this is a second destroy. The reference is still valid because the
    // world has not stepped since the first.
    world.destroy(o);
    world.step(kDt);
  }
}

// The boxes differ in size only across the ray, so all three are entered at 1.5. The names
// deliberately disagree with the creation order, which is what decides.
TEST_F(Rays, EqualDistancesKeepCreationOrder) {
  box("second", "Wall", {2, 0, 0}, {1, 3, 1});
  box("first", "Block", {2, 0, 0});
  box("third", "ColorPath", {2, 0, 0}, {1, 1, 5});
  EXPECT_EQ(cast({0, 0, 0}, {1, 0, 0}, 5),
            (std::vector<std::string>{"second:Wall", "first:Block", "third:ColorPath"}));
}

TEST_F(Rays, CollidersAreSeenAtTheirWorldPose) {
  GameObject& level = world.create("level");
  level.transform().localPosition = {0, 0, 10};
  level.transform().localRotation = pf::Quat::angleAxis(90, {0, 1, 0});
  // The child lands at world (2, 0, 10), so a ray from the level's origin enters it at 2 - 0.5 =
  // 1.5. With scale 2 that becomes 4 - 1 = 3.
  GameObject& child = box("child", "Wall", {0, 0, 2});  // local +z turns to world +x
  child.transform().setParent(&level.transform(), false);
  auto hits = world.physics().raycastAll(world, {0, 0, 10}, {1, 0, 0}, 5);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].distance, 1.5f);
  level.transform().localScale = {2, 2, 2};  // centre at x 4, half-size 1
  hits = world.physics().raycastAll(world, {0, 0, 10}, {1, 0, 0}, 5);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].distance, 3.0f);
}

}  // namespace
