/*
 * Checks when the engine layer runs delayed calls and coroutine routines, by frame number and by
 * order within a frame. Tests on the Timing fixture schedule work through a component on a host
 * object, step the world, and check the log that take() returns and empties. Two tests build their
 * own worlds instead, because they repeat a scenario over a table of delays or a grid of options.
 * The helper routines write to the log through a pointer, so the log has to outlive them.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/world.h"

using pf::GameObject;
using pf::Routine;
using pftest::kDt;
using pftest::Log;
using pftest::Probe;

namespace {

struct Timing : ::testing::Test, pftest::WorldFixture {
  GameObject& host = world.create("host");
  Probe& p = probe(host, "host");
  // Adding the probe can log hooks before any frame runs, so the log is emptied here and the first
  // step begins it with host.start.
  Timing() { take(); }
  unsigned long long frame() { return world.clock().frameCount(); }
  std::string stamp(const std::string& what) { return what + "@" + std::to_string(frame()); }
};

// A delayed call runs on the first frame at or after its time, counted from the frame that asked.
TEST(DelayedCalls, RunOnTheFirstFrameAtOrAfterTheirTime) {
  // At 60 frames a second, 0.02 s is 1.2 frames and rounds up to 2, while 0.15 s is 9. The whole
  // multiples guard against float error pushing a call one frame late, and delay 0 still waits for
  // the next frame.
  struct Case {
    float delay;
    unsigned long long frames;
  } cases[] = {{0, 1}, {kDt, 1}, {0.02f, 2}, {0.15f, 9}, {0.2f, 12}, {0.25f, 15}, {0.35f, 21},
               {0.7f, 42}, {1.0f, 60}, {1.2f, 72}, {1.9f, 114}, {3.0f, 180}};
  for (auto c : cases) {
    pf::World world;
    Probe& p = world.create("p").addComponent<Probe>();
    unsigned long long asked = 0, ran = 0;
    // Asked for from inside a frame step, as the game does.
    p.whenUpdated = [&](Probe& self) {
      // Asks once, on the third update, so the longest delay of 180 frames ends at frame 183,
      // inside the 200 steps below.
      if (self.updates != 3) return;
      asked = world.clock().frameCount();
      self.invoke("Later", c.delay, [&] { ran = world.clock().frameCount(); });
    };
    pftest::stepFrames(world, 200);
    // If the call never ran, ran stays 0 and the unsigned subtraction wraps to a huge number, so
    // the check fails.
    EXPECT_EQ(ran - asked, c.frames) << "delay " << c.delay;
  }
  // Asked for before the first frame of a world: counted from time zero.
  pf::World fresh;
  Probe& q = fresh.create("q").addComponent<Probe>();
  unsigned long long ran = 0;
  q.invoke("Later", 0.15f, [&] { ran = fresh.clock().frameCount(); });
  pftest::stepFrames(fresh, 20);
  EXPECT_EQ(ran, 9u);
}

TEST_F(Timing, DelayedCallsAreQueriedAndCancelledByName) {
  p.invoke("A", 0.1f, [&] { log.push_back("A"); });
  p.invoke("A", 0.2f, [&] { log.push_back("A again"); });  // the same name twice runs twice
  p.invoke("B", 0.1f, [&] { log.push_back("B"); });
  EXPECT_TRUE(p.isInvoking("A"));
  EXPECT_FALSE(p.isInvoking("C"));
  p.cancelInvoke("B");
  EXPECT_FALSE(p.isInvoking("B"));
  EXPECT_TRUE(p.isInvoking("A"));
  // Six frames make 0.1 s, so the first A falls due in the sixth, after that frame's update. The
  // second is due in frame 12 and keeps the name pending.
  pftest::stepFrames(world, 6);
  EXPECT_EQ(take(), (Log{"host.start", "host.update", "host.update", "host.update", "host.update", "host.update",
                         "host.update", "A"}));
  EXPECT_TRUE(p.isInvoking("A"));
  pftest::stepFrames(world, 6);
  EXPECT_FALSE(p.isInvoking("A"));
  Probe& other = probe(world.create("other"), "other");
  other.invoke("A", 0.1f, [] {});
  EXPECT_FALSE(p.isInvoking("A")) << "names belong to their component";
}

TEST_F(Timing, DueCallsRunEarliestFirstThenInTheOrderAsked) {
  p.invoke("late", 0.1f, [&] { log.push_back("late"); });
  p.invoke("early", 0.05f, [&] { log.push_back("early"); });
  p.invoke("tie", 0.1f, [&] { log.push_back("tie"); });
  // Runs first of the due calls, so a cancel must reach calls already due in the same frame, not
  // only later ones.
  p.invoke("canceller", 0.01f, [&] { p.cancelInvoke("doomed"); });
  p.invoke("doomed", 0.5f, [&] { log.push_back("doomed"); });  // due in the same frame as the canceller
  p.invoke("chain", 0.02f, [&] {
    p.invoke("chained", 0, [&] { log.push_back(stamp("chained")); });
  });
  world.step(1.0f);
  EXPECT_EQ(take(), (Log{"host.start", "host.update", "early", "late", "tie"}));
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"host.update", "chained@2"})) << "a call asked for by a due call waits a frame";
}

// Destroyed before the frame, or by an earlier call of the same frame: either way it never runs.
TEST_F(Timing, DelayedCallsEndWithTheirObject) {
  GameObject& doomed = world.create("doomed");
  Probe& d = probe(doomed, "d");
  d.invoke("Never", 0.05f, [&] { log.push_back("doomed ran"); });
  world.destroy(doomed);
  EXPECT_FALSE(d.isInvoking("Never"));
  GameObject& victim = world.create("victim");
  Probe& v = probe(victim, "v");
  // Both calls have the same delay, so Kill runs first because it was asked for first, and Late
  // must be dropped while the frame is working through its due calls.
  p.invoke("Kill", 0.05f, [&] { world.destroy(victim); });
  v.invoke("Late", 0.05f, [&] { log.push_back("victim ran"); });
  world.step(0.1f);
  pftest::stepFrames(world, 10);
  for (auto& line : take()) {
    EXPECT_NE(line, "doomed ran");
    EXPECT_NE(line, "victim ran");
  }
}

// ---- routines ----

Routine stepsWithWaits(Log* log, pf::World* w, float secs) {
  log->push_back("first@" + std::to_string(w->clock().frameCount()));
  co_await pf::nextFrame();
  log->push_back("after frame@" + std::to_string(w->clock().frameCount()));
  co_await pf::seconds(secs);
  log->push_back("after seconds@" + std::to_string(w->clock().frameCount()));
}

TEST_F(Timing, ARoutineRunsItsFirstStepInsideTheCallAndThenWaits) {
  world.step(kDt);
  take();
  p.startRoutine(stepsWithWaits(&log, &world, 0.2f), "Steps");
  EXPECT_EQ(take(), (Log{"first@1"}));
  EXPECT_EQ(world.runningRoutines(), 1u);
  EXPECT_FALSE(world.idle());
  pftest::stepFrames(world, 14);
  Log got;
  for (auto& l : take())
    if (l != "host.update") got.push_back(l);
  EXPECT_EQ(got, (Log{"after frame@2", "after seconds@14"}));  // 0.2 s after frame 2 is frame 14
  EXPECT_EQ(world.runningRoutines(), 0u);
  EXPECT_TRUE(world.idle());
}

// The name is taken by value so the coroutine keeps its own copy across waits; a reference to the
// caller's temporary would dangle after the first one.
Routine forever(Log* log, std::string name) {
  for (;;) {
    log->push_back(name);
    co_await pf::nextFrame();
  }
}

TEST_F(Timing, ARoutineEndsWhenItsObjectIsDestroyedOrSwitchedOff) {
  GameObject& a = world.create("a");
  GameObject& b = world.create("b");
  GameObject& c = world.create("c");
  Probe& pa = a.addComponent<Probe>();
  Probe& pb = b.addComponent<Probe>();
  Probe& pc = c.addComponent<Probe>();
  pa.startRoutine(forever(&log, "a"));
  pb.startRoutine(forever(&log, "b"));
  pc.startRoutine(forever(&log, "c"), "loop");
  world.step(kDt);
  // The first a, b, c come from the calls to forever themselves, before the step; the second set
  // comes from resuming after host's update. The three probes have no log, so they add no hook
  // entries.
  EXPECT_EQ(take(), (Log{"a", "b", "c", "host.start", "host.update", "a", "b", "c"}));
  world.destroy(a);
  b.setActive(false);
  world.step(kDt);
  b.setActive(true);  // switching it back on does not bring the routine back
  pftest::stepFrames(world, 3);
  Log got;
  for (auto& l : take())
    if (l != "host.update") got.push_back(l);
  EXPECT_EQ(got, (Log{"c", "c", "c", "c"}));
  world.stopRoutines(pc, "other");
  EXPECT_EQ(world.runningRoutines(), 1u);
  world.stopRoutines(pc, "loop");
  EXPECT_EQ(world.runningRoutines(), 0u);
  world.step(kDt);
  EXPECT_EQ(take(), (Log{"host.update"}));
}

TEST_F(Timing, ARoutineHandedToAnInactiveObjectNeverResumes) {
  GameObject& off = world.create("off");
  Probe& q = off.addComponent<Probe>();
  off.setActive(false);
  q.startRoutine(forever(&log, "q"));
  EXPECT_EQ(take(), (Log{"q"}));  // its first step ran before the engine saw it
  pftest::stepFrames(world, 3);
  for (auto& l : take()) EXPECT_NE(l, "q");
  EXPECT_EQ(world.runningRoutines(), 0u);
}

// A routine that destroys (or switches off) its own object: the step in progress finishes,
// nothing after its next wait runs, and the other routines carry on. Run under the sanitizer.
enum class SelfEnd { destroy, deactivate };
Routine endsItsOwnObject(Log* log, Probe* self, int stepsBefore, SelfEnd how) {
  // With 0 steps the object ends during the call, before startRoutine has been handed the routine;
  // with 2 it ends while the world is resuming it.
  for (int i = 0; i < stepsBefore; ++i) {
    log->push_back("tick");
    co_await pf::nextFrame();
  }
  if (how == SelfEnd::destroy)
    self->world().destroy(self->gameObject());
  else
    self->gameObject().setActive(false);
  // Still uses self after the destroy, so the object must stay alive until the running step is
  // over.
  log->push_back("finished its step on " + self->gameObject().name);
  co_await pf::nextFrame();
  log->push_back("must not run");
}

TEST(Routines, ARoutineMayEndItsOwnObjectWhileItRuns) {
  for (SelfEnd how : {SelfEnd::destroy, SelfEnd::deactivate}) {
    for (int stepsBefore : {0, 2}) {
      for (bool fromStart : {false, true}) {
        Log log;
        pf::World world;
        Probe& bystander = world.create("bystander").addComponent<Probe>();
        bystander.startRoutine(forever(&log, "other"));
        GameObject& o = world.create("self");
        Probe& self = o.addComponent<Probe>();
        // From the start hook (inside a frame) or from outside any frame.
        auto launch = [&](Probe& s) { s.startRoutine(endsItsOwnObject(&log, &s, stepsBefore, how), "End"); };
        if (fromStart)
          self.whenStarted = launch;
        else
          launch(self);
        pftest::stepFrames(world, 5);
        int finished = 0, other = 0;
        for (auto& l : log) {
          EXPECT_NE(l, "must not run");
          finished += l == "finished its step on self";
          other += l == "other";
        }
        EXPECT_EQ(finished, 1);
        // The bystander logs once in its own call and once in each of the 5 frames.
        EXPECT_EQ(other, 6);
        EXPECT_EQ(world.runningRoutines(), 1u);
        // A destroyed object can't be found by name, a switched-off one still can.
        EXPECT_EQ(world.findByName("self") == nullptr, how == SelfEnd::destroy);
      }
    }
  }
}

// One frame's order of work, as clock.h writes it down.
TEST_F(Timing, OneFrameRunsItsWorkInTheDocumentedOrder) {
  world.step(kDt);
  take();
  GameObject& volume = world.create("volume");
  auto& trigger = volume.addComponent<pf::Collider>();
  trigger.isTrigger = true;
  probe(volume, "volume");
  GameObject& body = world.create("body");
  body.addComponent<pf::Collider>();
  body.addComponent<pf::Rigidbody>();
  p.invoke("Call", 0, [&] { log.push_back("delayed call"); });
  p.startRoutine(forever(&log, "routine"));
  world.tweens().scaleTo(host.transform(), {2, 2, 2}, kDt, [&] { log.push_back("tween done"); });
  world.input().pressKey(pf::Key::Space);
  p.whenUpdated = [&](Probe&) { log.push_back(world.input().keyDown(pf::Key::Space) ? "key seen" : "no key"); };
  // Drops the routine's first entry, logged in the call, and any creation hooks; what remains
  // comes from a single step.
  take();
  world.step(kDt);
  // The order is starts, touches, updates in creation order, delayed calls, routines, then tweens.
  EXPECT_EQ(take(), (Log{"volume.start", "volume.begin body", "host.update", "key seen", "volume.update",
                         "delayed call", "routine", "tween done"}));
  EXPECT_FALSE(world.input().keyDown(pf::Key::Space));
}

}  // namespace
