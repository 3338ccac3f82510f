/*
 * Checks the order in which a world calls the hooks of its components, from creation to
 * destruction. Probes write each hook as "name.hook" into one shared log, and take() hands over
 * what has gathered and empties it, so an expectation covers just the hooks since the last take().
 * Creation and enable hooks come at once on an active object, while starts and updates wait for a
 * step, which is why the cases alternate changes, steps and looks at the log.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/world.h"

using pf::GameObject;
using pftest::kDt;
using pftest::Log;
using pftest::Probe;

namespace {

struct Lifecycle : ::testing::Test, pftest::WorldFixture {};

TEST_F(Lifecycle, CreateAndEnableAtOnceThenStartBeforeTheFirstFrameStep) {
  GameObject& o = world.create("o");
  probe(o, "a");
  EXPECT_EQ(take(), (Log{"a.create", "a.enable"}));
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"a.start", "a.update"}));
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"a.update"}));
}

TEST_F(Lifecycle, AComponentOnAnInactiveObjectWaitsForItToBeSwitchedOn) {
  GameObject& parent = world.create("parent");
  GameObject& o = world.create("o", &parent.transform());
  parent.setActive(false);
  // The object's own flag is on, but its parent is off, so not even the creation hook runs until
  // the parent comes back.
  probe(o, "a");
  world.step(kDt);
  EXPECT_TRUE(take().empty());
  parent.setActive(true);
  EXPECT_EQ(take(), (Log{"a.create", "a.enable"}));
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"a.start", "a.update"}));
}

TEST_F(Lifecycle, TheEnabledFlagDrivesEnableDisableAndTheFrameStep) {
  GameObject& o = world.create("o");
  Probe& a = probe(o, "a");
  // The probe was created and enabled as soon as it was added, so the log shows an enable followed
  // by a disable before any step.
  a.setEnabled(false);
  world.step(kDt);  // a disabled component does not start yet
  EXPECT_EQ(take(), (Log{"a.create", "a.enable", "a.disable"}));
  EXPECT_FALSE(a.isActiveAndEnabled());
  // The postponed start comes in the first step that finds the component enabled. It comes once:
  // the later enable is followed by an update, with no second start.
  a.setEnabled(true);
  world.step(kDt);
  a.setEnabled(false);
  world.step(kDt);
  a.setEnabled(true);
  a.setEnabled(true);  // no second enable hook
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"a.enable", "a.start", "a.update", "a.disable", "a.enable", "a.update"}));
}

TEST_F(Lifecycle, SwitchingAnObjectOffAndOnReachesItsActiveChildrenOnly) {
  GameObject& parent = world.create("parent");
  GameObject& child = world.create("child", &parent.transform());
  GameObject& offChild = world.create("offChild", &parent.transform());
  probe(parent, "p");
  probe(child, "c");
  probe(offChild, "o");
  world.step(kDt);
  // Clears the child's own flag, which is separate from the parent's, so switching the parent back
  // on later leaves this child off.
  offChild.setActive(false);
  take();

  parent.setActive(false);
  // A step with the branch off; the expected log has no update between the disables and the
  // enables.
  world.step(kDt);
  parent.setActive(true);
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"p.disable", "c.disable", "p.enable", "c.enable", "p.update", "c.update"}));
  EXPECT_FALSE(offChild.activeInHierarchy());
}

// A level template: every creation hook, then every enable hook, then (next frame) every start.
TEST_F(Lifecycle, ABuiltGroupGetsEveryCreationHookBeforeAnyEnableOrStart) {
  GameObject& root = world.instantiate(
      [&](GameObject& r) {
        probe(r, "root");
        GameObject& a = world.create("a", &r.transform());
        probe(a, "a");
        GameObject& hidden = world.create("hidden", &r.transform());
        // Switched off before its probe is added, so the finished group gives it no hook and
        // "hidden" is absent from both logs below.
        hidden.setActive(false);
        probe(hidden, "hidden");
        probe(world.create("b", &a.transform()), "b");
        EXPECT_TRUE(log.empty()) << "no hook runs while the template is being built";
      },
      "level", {2, 0, 3});
  EXPECT_EQ(root.transform().position(), (pf::Vec3{2, 0, 3}));
  EXPECT_EQ(take(), (Log{"root.create", "a.create", "b.create", "root.enable", "a.enable", "b.enable"}));
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"root.start", "a.start", "b.start", "root.update", "a.update", "b.update"}));
}

TEST_F(Lifecycle, AGroupBuiltDuringAFrameIsHookedAtOnceAndStartsNextFrame) {
  GameObject& spawner = world.create("spawner");
  probe(spawner, "s").whenUpdated = [&](Probe& p) {
    // Builds on the first update only; otherwise the second step would add another group.
    if (p.updates != 1) return;
    world.instantiate([&](GameObject& r) { probe(r, "n"); }, "new");
    log.push_back("built");
  };
  // The group is made while updates are running, after this step's starts, so "n" gets neither a
  // start nor an update now. The second step runs its start ahead of the updates, hence n.start
  // before s.update.
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"s.create", "s.enable", "s.start", "s.update", "n.create", "n.enable", "built", "n.start",
                         "s.update", "n.update"}));
}

TEST_F(Lifecycle, ComponentsMadeByAStartAreStartedInTheSameFrame) {
  GameObject& o = world.create("o");
  // Unlike a group made in an update, this one appears while starts are still being handed out, so
  // "m" joins the same round and starts before a.update.
  probe(o, "a").whenStarted = [&](Probe&) { probe(world.create("made"), "m"); };
  world.step(kDt);
  EXPECT_EQ(take(),
            (Log{"a.create", "a.enable", "a.start", "m.create", "m.enable", "m.start", "a.update", "m.update"}));
}

// Pause and quit reach every created component, active or not, so a switched-off object can
// still save; a component never created (its object was never on) and a destroyed one hear nothing.
TEST_F(Lifecycle, PauseAndQuitReachEveryCreatedComponent) {
  GameObject& on = world.create("on");
  GameObject& off = world.create("off");
  GameObject& never = world.create("never");
  GameObject& gone = world.create("gone");
  // Off before its probe is added, so that probe is never created; "off" is switched off only
  // after its probe has had its creation hook.
  never.setActive(false);
  probe(on, "on");
  probe(off, "off");
  probe(never, "never");
  probe(gone, "gone");
  // Added last but heard second: the notices go object by object, and through the components
  // within each object.
  Probe& disabled = probe(on, "disabled");
  disabled.setEnabled(false);
  off.setActive(false);
  // No step runs between this and the notices, so a destroyed object must fall silent at once, not
  // when a later frame frees it.
  world.destroy(gone);
  take();
  world.notifyPause(true);
  world.notifyPause(false);
  world.notifyQuit();
  EXPECT_EQ(take(), (Log{"on.pause", "disabled.pause", "off.pause", "on.resume", "disabled.resume", "off.resume",
                         "on.quit", "disabled.quit", "off.quit"}));
}

TEST_F(Lifecycle, DestroyDisablesThenDestroysTheWholeBranch) {
  GameObject& parent = world.create("parent");
  GameObject& child = world.create("child", &parent.transform());
  GameObject& offChild = world.create("offChild", &parent.transform());
  probe(parent, "p");
  probe(child, "c");
  probe(offChild, "o");
  // Its probe is already created, so destroying the branch still brings o.destroy, but no second
  // disable.
  offChild.setActive(false);
  world.step(kDt);
  take();
  world.destroy(parent);
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"p.disable", "c.disable", "p.destroy", "c.destroy", "o.destroy"}));
}

// The single-instance pattern: a second copy removes its own object as soon as it is created,
// and carries on with its hook afterwards.
class Duplicate : public pf::Component {
 public:
  explicit Duplicate(Log& log) : log_(log) {}

 protected:
  void onCreate() override {
    // The destroy hook runs inside this call, so its entry comes before the one below. The object
    // must stay readable until this hook returns, since its name is used again.
    world().destroy(gameObject());
    log_.push_back(gameObject().name + ".create went on after its destroy");
  }
  // Logged so that an enable after the destroy would show up; the expected logs contain none.
  void onEnable() override { log_.push_back(gameObject().name + ".enable"); }
  void onDestroy() override { log_.push_back(gameObject().name + ".destroy"); }

 private:
  // Borrowed, so it must outlive the component, whose destroy hook still writes to it.
  Log& log_;
};

// Added alone, built in a group (the rest of the group is still hooked in order) or made mid-frame.
TEST_F(Lifecycle, AComponentMayDestroyItsOwnObjectInItsCreationHook) {
  world.create("alone").addComponent<Duplicate>(log);
  EXPECT_EQ(take(), (Log{"alone.destroy", "alone.create went on after its destroy"}));

  world.instantiate(
      [&](GameObject& r) {
        probe(r, "first");
        // Sits between two ordinary members, so the walk through the creation hooks loses an
        // object midway and must still reach "after"; the enable walk then skips the removed one.
        world.create("dup", &r.transform()).addComponent<Duplicate>(log);
        probe(world.create("after", &r.transform()), "after");
      },
      "level");
  EXPECT_EQ(take(), (Log{"first.create", "dup.destroy", "dup.create went on after its destroy", "after.create",
                         "first.enable", "after.enable"}));

  probe(world.create("host"), "host").whenUpdated = [&](Probe& p) {
    if (p.updates == 1) world.create("midframe").addComponent<Duplicate>(log);
  };
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(world.findByName("dup"), nullptr);
  EXPECT_EQ(world.findByName("midframe"), nullptr);
  EXPECT_EQ(world.objectCount(), 3u);  // the level root, "after" and the host
}

TEST_F(Lifecycle, AnEnableHookThatSwitchesItsObjectOffStopsTheRestOfTheWalk) {
  GameObject& parent = world.create("parent");
  GameObject& child = world.create("child", &parent.transform());
  probe(parent, "p").whenEnabled = [&](Probe& p) {
    // The probe's first enable comes while it is being added, at time 0, and must pass quietly;
    // only after the step below has moved the clock does the hook switch the parent off.
    if (p.world().time() > 0) parent.setActive(false);
  };
  // Follows "p" on the same object, and "c" sits on the child. Both were still disabled when "p"
  // stopped the walk, so they log neither an enable nor a disable.
  probe(parent, "q");
  probe(child, "c");
  world.step(kDt);
  parent.setActive(false);
  take();
  parent.setActive(true);  // p switches it straight back off
  EXPECT_EQ(take(), (Log{"p.enable", "p.disable"}));
  EXPECT_FALSE(child.activeInHierarchy());
  world.step(kDt);
  EXPECT_TRUE(take().empty());
}

TEST_F(Lifecycle, ASceneLoadedDuringAFrameReplacesTheOldOneAtItsEnd) {
  // Only registers the builder; the objects appear when the scene with this index is loaded.
  world.addScene(0, [&](pf::World& w) { probe(w.create("intro"), "intro"); });
  world.addScene(1, [&](pf::World& w) {
    probe(w.create("a"), "a");
    probe(w.create("b"), "b");
  });
  world.loadSceneNow(0);
  EXPECT_EQ(world.sceneIndex(), 0);
  // Shares the object with "intro", so it belongs to the scene it asks to replace and is torn down
  // with it.
  probe(*world.findByName("intro"), "loader").whenUpdated = [&](Probe& p) {
    // The request waits for the end of the step: loader.update is logged before the first disable.
    // The log ends with the new scene's enables, as its starts are left to a later step.
    if (p.updates == 1) world.loadScene(1);
  };
  take();
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"intro.start", "loader.start", "intro.update", "loader.update", "intro.disable",
                         "loader.disable", "intro.destroy", "loader.destroy", "a.create", "b.create", "a.enable",
                         "b.enable"}));
  EXPECT_EQ(world.sceneIndex(), 1);
  EXPECT_EQ(world.scenesLoaded(), 2);
  EXPECT_EQ(world.findByName("intro"), nullptr);
  world.loadSceneNow(7);  // no such scene: nothing changes
  EXPECT_EQ(world.sceneIndex(), 1);
  EXPECT_EQ(world.objectCount(), 2u);
}

}  // namespace
