/*
 * Checks the object tree: how poses combine down the hierarchy, how parents change, which searches
 * see an object, and what is left after a destroy. Poses are set on local fields and read back
 * through world-space calls, or the other way round. The destroy tests look both at once and after
 * further steps, since an object leaves the searches immediately while its memory lasts until the
 * frame ends. Code that runs in a probe's update therefore has to act once, before that memory
 * goes.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/world.h"

using pf::GameObject;
using pf::Quat;
using pf::Ref;
using pf::Transform;
using pf::Vec3;
using pftest::Probe;

namespace {

::testing::AssertionResult near(Vec3 a, Vec3 b) {
  if ((a - b).length() <= 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

// Empty types that give the lookups a base and a derived component to tell apart.
class Marker : public pf::Component {};
class SubMarker : public Marker {};

// A parent at (1, 0, 0), turned +90 degrees about y and scaled 2, with one child.
struct SceneGraph : ::testing::Test {
  pf::World world;
  // The parent must be declared before the child, whose initialiser already uses the parent's
  // transform.
  GameObject& parent = world.create("parent");
  GameObject& child = world.create("child", &parent.transform());
  SceneGraph() {
    parent.transform().localPosition = {1, 0, 0};
    parent.transform().localRotation = Quat::angleAxis(90, {0, 1, 0});
    parent.transform().localScale = {2, 2, 2};
    child.transform().localPosition = {0, 0, 1};
  }
};

// The local point (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by (1, 0, 0),
// giving (3, 0, 0).
TEST_F(SceneGraph, WorldPoseComposesParentRotationScaleAndPosition) {
  Transform& c = child.transform();
  EXPECT_TRUE(near(c.position(), {3, 0, 0}));  // +z turned to +x, doubled, moved by the parent
  c.localRotation = Quat::angleAxis(90, {0, 1, 0});
  // Turns about the same axis add up: 90 from the parent and 90 of its own make 180, so forward
  // points to -z.
  EXPECT_TRUE(pf::sameRotation(c.rotation(), Quat::angleAxis(180, {0, 1, 0})));
  EXPECT_TRUE(near(c.forward(), {0, 0, -1}));
  EXPECT_TRUE(near(c.lossyScale(), {2, 2, 2}));
  EXPECT_TRUE(near(c.inverseTransformPoint(c.transformPoint({1, 2, 3})), {1, 2, 3}));
}

TEST_F(SceneGraph, SettingTheWorldPoseSolvesTheLocalOne) {
  Transform& c = child.transform();
  c.setPosition({1, 4, 2});
  EXPECT_TRUE(near(c.position(), {1, 4, 2}));
  // The parent's steps undone in reverse: (1, 4, 2) less (1, 0, 0) is (0, 4, 2), turned back it is
  // (-2, 4, 0), and halved (-1, 2, 0).
  EXPECT_TRUE(near(c.localPosition, {-1, 2, 0}));
  c.setRotation(Quat::identity());
  EXPECT_TRUE(pf::sameRotation(c.rotation(), Quat::identity()));
  // To stand unturned in the world, the child has to cancel its parent's +90.
  EXPECT_TRUE(pf::sameRotation(c.localRotation, Quat::angleAxis(-90, {0, 1, 0})));
}

TEST_F(SceneGraph, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
  GameObject& other = world.create("other");
  other.transform().localPosition = {0, 0, 5};
  other.transform().localRotation = Quat::angleAxis(-90, {1, 0, 0});
  for (bool keep : {true, false}) {
    Transform& c = child.transform();
    // Puts the child back under the first parent with the same local pose, so the second round
    // does not inherit what the first left behind.
    c.setParent(&parent.transform(), false);
    c.localPosition = {0, 0, 1};
    c.localRotation = Quat::identity();
    c.localScale = {1, 1, 1};
    // Read before the move, because afterwards the same calls answer for the new parent.
    Vec3 pos = c.position(), scale = c.lossyScale();
    Quat rot = c.rotation();
    c.setParent(&other.transform(), keep);
    EXPECT_EQ(c.parent(), &other.transform());
    if (keep) {
      EXPECT_TRUE(near(c.position(), pos));
      EXPECT_TRUE(pf::sameRotation(c.rotation(), rot));
      EXPECT_TRUE(near(c.lossyScale(), scale));
    } else {
      EXPECT_EQ(c.localPosition, (Vec3{0, 0, 1}));
      EXPECT_TRUE(near(c.position(), {0, 1, 5}));  // -90 about x takes +z to +y
    }
    // Moving to the root follows the same rule; with keep, the world position must have survived
    // both moves.
    c.setParent(nullptr, keep);
    EXPECT_EQ(c.parent(), nullptr);
    if (keep) {
      EXPECT_TRUE(near(c.position(), pos));
    }
  }
}

TEST_F(SceneGraph, ChildrenKeepTheirOrderAndTheRootIsTheTopmostAncestor) {
  GameObject& b = world.create("b", &parent.transform());
  GameObject& grandchild = world.create("grandchild", &b.transform());
  EXPECT_EQ(parent.transform().children(), (std::vector<Transform*>{&child.transform(), &b.transform()}));
  EXPECT_EQ(&grandchild.transform().root(), &parent.transform());
  EXPECT_EQ(&parent.transform().root(), &parent.transform());
  EXPECT_EQ(parent.transform().find("b"), &b.transform());
  EXPECT_EQ(parent.transform().find("grandchild"), nullptr);  // direct children only

  // Sibling order is the order of attachment, not of creation: leaving and coming back puts the
  // child behind "b".
  child.transform().setParent(nullptr);
  child.transform().setParent(&parent.transform());  // back in, now last
  EXPECT_EQ(parent.transform().children(), (std::vector<Transform*>{&b.transform(), &child.transform()}));

  // A parent under its own descendant would make a loop: refused.
  parent.transform().setParent(&grandchild.transform());
  // The refused call leaves the tree as it was, with the parent still the single root.
  EXPECT_EQ(parent.transform().parent(), nullptr);
  EXPECT_EQ(world.roots(), (std::vector<GameObject*>{&parent}));
}

TEST_F(SceneGraph, ActiveInHierarchyNeedsEveryAncestorActive) {
  GameObject& grandchild = world.create("grandchild", &child.transform());
  struct Case {
    bool parentOn, childOn;
    bool grandchildActive;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  // Each case sets both switches, so none depends on the one before. The grandchild's own switch
  // stays on throughout; only the combined answer changes.
  for (auto c : cases) {
    parent.setActive(c.parentOn);
    child.setActive(c.childOn);
    EXPECT_EQ(grandchild.activeInHierarchy(), c.grandchildActive) << c.parentOn << c.childOn;
    EXPECT_TRUE(grandchild.activeSelf());
    EXPECT_EQ(child.activeSelf(), c.childOn);
  }
}

TEST(Scene, ComponentsAreFoundByTypeOnTheObjectAndInTheWorldActiveOnly) {
  pf::World world;
  GameObject& a = world.create("a");
  GameObject& b = world.create("b");
  GameObject& c = world.create("c", &b.transform());
  auto& ma = a.addComponent<Marker>();
  auto& sb = b.addComponent<SubMarker>();
  auto& mc = c.addComponent<Marker>();
  a.addComponent<Probe>();

  EXPECT_EQ(a.getComponent<Marker>(), &ma);
  EXPECT_EQ(b.getComponent<Marker>(), &sb);  // a derived class answers for its base
  EXPECT_EQ(b.getComponent<Probe>(), nullptr);
  // A component passes the question on to its object, so the marker finds the probe beside it.
  EXPECT_EQ(ma.getComponent<Probe>(), a.getComponent<Probe>());
  EXPECT_EQ(b.getComponentInChildren<Probe>(), nullptr);
  // The relation runs one way: the plain Marker on c does not answer for the derived type.
  EXPECT_EQ(c.getComponentInChildren<SubMarker>(), nullptr);

  // The result is in creation order and includes the derived component.
  EXPECT_EQ(world.findAll<Marker>(), (std::vector<Marker*>{&ma, &sb, &mc}));
  EXPECT_EQ(world.findOne<SubMarker>(), &sb);
  b.setActive(false);  // takes c with it
  EXPECT_EQ(world.findAll<Marker>(), (std::vector<Marker*>{&ma}));
  EXPECT_EQ(world.findOne<SubMarker>(), nullptr);
  EXPECT_EQ(world.findByName("c"), &c);  // by name sees inactive objects too
}

// w2 sits under the block, so switching the block off hides it too, though its own switch is
// untouched.
TEST(Scene, FindByTagSeesActiveObjectsInCreationOrder) {
  pf::World world;
  GameObject& w1 = world.create("w1");
  GameObject& block = world.create("block");
  GameObject& w2 = world.create("w2", &block.transform());
  GameObject& w3 = world.create("w3");
  for (GameObject* o : {&w1, &w2, &w3}) o->tag = "Wall";
  block.tag = "Block";
  EXPECT_EQ(world.findAllWithTag("Wall"), (std::vector<GameObject*>{&w1, &w2, &w3}));
  block.setActive(false);
  EXPECT_EQ(world.findAllWithTag("Wall"), (std::vector<GameObject*>{&w1, &w3}));
  EXPECT_TRUE(world.findAllWithTag("Block").empty());
  EXPECT_TRUE(world.findAllWithTag("Nothing").empty());
}

// Destroying, from outside a frame and from inside one: gone from every search in the same call.
TEST(Scene, DestroyTakesTheChildrenAndEmptiesEveryReferenceAtOnce) {
  for (bool insideFrame : {false, true}) {
    pf::World world;
    GameObject& keep = world.create("keep");
    GameObject& level = world.create("level", &keep.transform());
    GameObject& block = world.create("block", &level.transform());
    block.tag = "Block";
    auto& marker = block.addComponent<Marker>();
    // References to the object, its child, a component and a transform: destroying "level" must
    // empty those for everything beneath it, while the one to its parent stays.
    Ref<GameObject> refLevel = &level, refBlock = &block, refKeep = &keep;
    Ref<Marker> refMarker = &marker;
    Ref<Transform> refTransform = &block.transform();
    bool checked = false;
    auto destroyAndLook = [&] {
      world.destroy(level);
      EXPECT_FALSE(refLevel);
      EXPECT_FALSE(refBlock);
      EXPECT_FALSE(refMarker);
      EXPECT_EQ(refMarker.get(), nullptr);
      EXPECT_FALSE(refTransform);
      EXPECT_TRUE(refKeep);
      EXPECT_TRUE(world.findAll<Marker>().empty());
      EXPECT_EQ(world.findOne<Marker>(), nullptr);
      EXPECT_TRUE(world.findAllWithTag("Block").empty());
      EXPECT_EQ(world.findByName("block"), nullptr);
      // The count drops at once, before the memory is released.
      EXPECT_EQ(world.objectCount(), 1u);
      EXPECT_TRUE(keep.transform().children().empty());
      world.destroy(level);  // twice is harmless: the object is freed only at the end of a frame
      checked = true;
    };
    if (insideFrame) {
      // The probe sits on "keep", which survives, so the component whose update is running is not
      // itself destroyed.
      keep.addComponent<Probe>().whenUpdated = [&](Probe& p) {
        // The world is stepped again below. By then "level" has been freed, and a second run would
        // use a dead object.
        if (p.updates == 1) destroyAndLook();
      };
      world.step(pftest::kDt);
    } else {
      destroyAndLook();
    }
    // Guards against a callback that did not run, which would let its checks pass unnoticed.
    EXPECT_TRUE(checked);
    world.step(pftest::kDt);
    EXPECT_EQ(world.objectCount(), 1u);
    EXPECT_EQ(world.roots(), (std::vector<GameObject*>{&keep}));
  }
}

TEST(Scene, EmptyReferencesCompareEqualAndReadAsNull) {
  pf::World world;
  GameObject& a = world.create("a");
  GameObject& b = world.create("b");
  // Two references to different live objects differ; once both targets are destroyed, they equal
  // each other, a reference that was not set, and null.
  Ref<GameObject> ra = &a, rb = &b, none;
  EXPECT_FALSE(ra == rb);
  EXPECT_TRUE(ra == &a);
  world.destroy(a);
  world.destroy(b);
  EXPECT_TRUE(ra == rb);
  EXPECT_TRUE(ra == none);
  EXPECT_TRUE(ra == nullptr);
}

// An object made under, or moved under, a destroyed parent stays reachable and never dangles.
TEST(Scene, ADestroyedParentTakesNoNewChildren) {
  pf::World world;
  GameObject& gone = world.create("gone");
  GameObject& still = world.create("still");
  Transform* goneTransform = &gone.transform();
  pftest::Probe& holder = still.addComponent<Probe>();
  GameObject* made = nullptr;
  holder.whenUpdated = [&](Probe&) {
    // Runs the body once. In the second step "gone" has been freed, and goneTransform must not be
    // touched.
    if (made) return;
    world.destroy(gone);
    // The raw pointer is still valid here because the object is freed at the end of the frame. The
    // new object is made all the same, but as a root.
    made = &world.create("made", goneTransform);
    still.transform().setParent(goneTransform);
    goneTransform->setParent(&still.transform());  // nor does a destroyed child join a live parent
    EXPECT_TRUE(still.transform().children().empty());
  };
  world.step(pftest::kDt);
  // A whole frame with "gone" freed: a link left over to it would be followed now.
  world.step(pftest::kDt);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform().parent(), nullptr);
  EXPECT_EQ(still.transform().parent(), nullptr);
  EXPECT_TRUE(near(made->transform().position(), {0, 0, 0}));
  EXPECT_EQ(world.objectCount(), 2u);
}

}  // namespace
