// Portal doors: the send's timeline, the swap, arrivals that stay, and the door that lets go
// when its block has gone.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "devices/portal.h"
#include "platform/physics.h"

namespace tomeli {
namespace {

using namespace device_test;

const char* kDoorLegend = "  1 = door a\n";

// The top block slides into door A at the end of its line; door B is the bottom left cell.
const char* kSingle =
    "######\n"
    "#r..1#\n"
    "######\n"
    "#1..R#\n"
    "######\n";

// The blue block goes first and ends on door B, boxed in there; the red one follows it
// into door A on the next swipe right.
const char* kSwap =
    "######\n"
    "#rb.1#\n"
    "######\n"
    "#1#R.#\n"
    "######\n";

struct Doors {
  Portal* a;  // the door the block enters
  Portal* b;
  bool volumeOn(const Portal* p) const { return p->myCollider->enabled(); }
};

Doors doors(Session& s) {
  auto p = all<Portal>(s);
  EXPECT_EQ(p.size(), 2u);
  return {p.at(0), p.at(1)};
}

TEST(Portal, SingleSendKeepsItsTimeline) {
  auto s = play(kDoorLegend, kSingle);
  Doors d = doors(*s);
  Controls& c = *s->controls();
  Movement* block = all<Movement>(*s).at(0);
  const pf::Vec3 onB = d.b->transform().position();
  const size_t eventsBefore = s->world().recorder().events().size();
  auto firstEventAfter = [&](const std::string& kind, const std::string& prefix) {
    auto& ev = s->world().recorder().events();
    for (size_t i = eventsBefore; i < ev.size(); ++i)
      if (ev[i].kind == kind && ev[i].detail.rfind(prefix, 0) == 0) return true;
    return false;
  };

  Watch w(*s);
  w.on("take", [&] { return c.teleporting && d.a->holdingObject.get() == &block->gameObject(); });
  w.after("take", "A volume off", [&] { return !d.volumeOn(d.a); });
  w.on("commit", [&] { return d.a->teleportingNow(); });
  w.on("portal-in sound", [&] { return firstEventAfter("sound", "portalIn"); });
  w.on("portal haptic", [&] { return firstEventAfter("haptic", "light"); });
  w.on("shrunk", [&] { return block->myBlock->localScale.x == 0; });
  w.on("B ignores", [&] { return d.b->ignore; });
  w.on("on B", [&] { return near(block->transform().position(), onB); });
  w.after("on B", "A volume on", [&] { return d.volumeOn(d.a); });
  w.on("portal-out sound", [&] { return firstEventAfter("sound", "portalOut"); });
  w.after("take", "flag cleared", [&] { return !c.teleporting; });
  w.after("flag cleared", "B ignore cleared", [&] { return !d.b->ignore; });
  w.after("on B", "grown", [&] { return block->myBlock->localScale.x == 1; });

  s->swipe(Directions::right);
  w.run(1.5);

  ASSERT_TRUE(w.seen("take"));
  EXPECT_NEAR(w.since("take", "A volume off"), 0, 1e-6);
  // Waits end on their frame; a tween runs from the frame that starts it, so it may end one
  // frame early. "flag cleared" is the first frame without the flag: it holds the whole send.
  struct Step {
    const char* what;
    double at, tolerance;
  };
  const Step steps[] = {
      {"commit", 0.2, 1e-4},        {"portal-in sound", 0.2, 1e-4},  {"portal haptic", 0.2, 1e-4},
      {"shrunk", 0.35, kFrame},     {"B ignores", 0.4, 1e-4},        {"on B", 0.45, 1e-4},
      {"A volume on", 0.45, 1e-4},  {"portal-out sound", 0.45, 1e-4}, {"grown", 0.6, kFrame},
      {"flag cleared", 0.65, 1e-4}, {"B ignore cleared", 0.65, 1e-4},
  };
  for (const Step& st : steps) EXPECT_NEAR(w.since("take", st.what), st.at, st.tolerance) << st.what;
  EXPECT_EQ(eventTimes(*s, "sound", "portalIn").size(), 1u);
  EXPECT_FALSE(d.a->holdingObject);
  EXPECT_TRUE(c.atRest());
}

TEST(Portal, SwipeDuringASendIsNotRead) {
  auto s = play(kDoorLegend, kSingle);
  Doors d = doors(*s);
  Movement* block = all<Movement>(*s).at(0);
  s->swipe(Directions::right);
  Watch w(*s);
  w.on("take", [&] { return static_cast<bool>(d.a->holdingObject); });
  w.runUntil("take");
  s->step(30);  // well into the send, the block already on B
  ASSERT_TRUE(s->controls()->teleporting);
  s->swipe(Directions::right);
  ASSERT_TRUE(s->settle(5));
  EXPECT_TRUE(near(block->transform().position(), d.b->transform().position()))
      << "the swipe fed during the send moved the block";
}

TEST(Portal, ArrivalIsNotSentBackAndLeavesTheDoorClean) {
  auto s = play(kDoorLegend, kSingle);
  Doors d = doors(*s);
  Movement* block = all<Movement>(*s).at(0);
  swipeAndSettle(*s, Directions::right);
  ASSERT_TRUE(near(block->transform().position(), d.b->transform().position()));
  s->step(120);
  EXPECT_TRUE(near(block->transform().position(), d.b->transform().position()));
  EXPECT_EQ(eventTimes(*s, "sound", "portalIn").size(), 1u);
  EXPECT_FALSE(d.b->holdingObject);
  EXPECT_FALSE(d.b->hasBlock);
  EXPECT_FALSE(d.b->ignore);

  // Sliding off door B takes nothing along and sends nothing.
  swipeAndSettle(*s, Directions::right);
  EXPECT_TRUE(near(block->transform().position(), cell(4, 3, 5)));
  EXPECT_EQ(eventTimes(*s, "sound", "portalIn").size(), 1u);
  EXPECT_FALSE(d.b->hasBlock);
  EXPECT_FALSE(d.b->blockOnMe);
}

TEST(Portal, SwapTradesPlacesWithOneFlagAndOneSound) {
  auto s = play(kDoorLegend, kSwap);
  Doors d = doors(*s);
  Controls& c = *s->controls();
  Movement* x = all<Movement>(*s).at(0);  // red
  Movement* y = all<Movement>(*s).at(1);  // blue
  const pf::Vec3 onA = d.a->transform().position(), onB = d.b->transform().position();
  swipeAndSettle(*s, Directions::right);
  ASSERT_TRUE(near(y->transform().position(), onB)) << "the blue block should rest on door B";
  ASSERT_TRUE(near(x->transform().position(), cell(3, 1, 5)));
  const size_t soundsBefore = eventTimes(*s, "sound", "portalIn").size();

  Watch w(*s);
  w.on("A takes X", [&] { return d.a->holdingObject.get() == &x->gameObject(); });
  w.on("B takes Y", [&] { return d.b->holdingObject.get() == &y->gameObject(); });
  w.on("B commits", [&] { return d.b->teleportingNow(); });
  w.on("X on B", [&] { return near(x->transform().position(), onB); });
  w.on("Y on A", [&] { return near(y->transform().position(), onA); });
  w.after("A takes X", "A finished", [&] { return !d.a->teleportingNow() && !d.a->holdingObject; });
  w.after("B commits", "B finished", [&] { return !d.b->teleportingNow(); });
  w.after("B takes Y", "flag cleared", [&] { return !c.teleporting; });
  w.after("B takes Y", "flag cleared, B sending", [&] { return !c.teleporting && d.b->teleportingNow(); });

  s->swipe(Directions::right);
  w.run(2.0);

  ASSERT_TRUE(w.seen("A takes X"));
  EXPECT_NEAR(w.since("A takes X", "B takes Y"), 0.2 + kFrame, 1e-4);  // reported on the next pass
  EXPECT_NEAR(w.since("A takes X", "X on B"), 0.45, 1e-4);
  EXPECT_NEAR(w.since("A takes X", "Y on A"), 0.65 + kFrame, 1e-4);
  // The one flag stays set until the last door of the trade has finished: no swipe is read
  // while a block is still on its way to door A.
  EXPECT_FALSE(w.seen("flag cleared, B sending"));
  EXPECT_NEAR(w.since("A takes X", "B finished"), 0.85 + kFrame, 1e-4);
  EXPECT_EQ(w.at("flag cleared"), w.at("B finished"));
  EXPECT_NEAR(w.since("A takes X", "A finished"), 0.65, 1e-4);

  EXPECT_TRUE(near(x->transform().position(), onB));
  EXPECT_TRUE(near(y->transform().position(), onA));
  EXPECT_EQ(eventTimes(*s, "sound", "portalIn").size(), soundsBefore + 1) << "one portal-in sound for the pair";
  EXPECT_FALSE(c.teleporting);
  for (Portal* p : {d.a, d.b}) {
    EXPECT_FALSE(p->ignore);
    EXPECT_FALSE(p->holdingObject);
    EXPECT_TRUE(p->myCollider->enabled());
  }
}

// Door A takes the block as it passes and holds it while it slides on to door B, which
// registers it instead of taking it.
TEST(Portal, BlockHeldByThePartnerIsRegisteredOnTheOtherDoor) {
  struct Case {
    const char* what;
    const char* grid;
    bool endsOnA;   // otherwise on B
    size_t sends;   // portal-in sounds
  };
  const Case cases[] = {
      {"slides across B and off: B clears as it leaves, and A sends it to B",
       "#######\n"
       "#r1.1.#\n"
       "#######\n"
       "#....R#\n"
       "#######\n",
       false, 1},
      {"stops on B: B takes it at its answer and sends it back to A",
       "#######\n"
       "#r1..1#\n"
       "#######\n"
       "#....R#\n"
       "#######\n",
       true, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto s = play(kDoorLegend, k.grid);
    Doors d = doors(*s);
    Movement* block = all<Movement>(*s).at(0);
    pf::GameObject* x = &block->gameObject();
    Watch w(*s);
    w.on("A takes", [&] { return d.a->holdingObject.get() == x; });
    w.on("B registers", [&] { return d.b->hasBlock && d.b->blockOnMe.get() == x; });
    w.after("B registers", "B clears", [&] { return !d.b->hasBlock && !d.b->blockOnMe; });
    w.on("A commits", [&] { return d.a->teleportingNow(); });
    w.on("B takes", [&] { return d.b->holdingObject.get() == x; });
    s->swipe(Directions::right);
    w.run(2.0);

    ASSERT_TRUE(w.seen("B registers")) << "a block the partner holds is registered, not taken";
    ASSERT_TRUE(w.seen("B clears"));
    if (k.endsOnA) {
      EXPECT_NEAR(w.since("A commits", "B takes"), 0.2, 1e-4) << "taken by B's answer routine";
    } else {
      EXPECT_LT(w.at("B clears"), w.at("A commits")) << "it left door B before A sent it";
      EXPECT_FALSE(w.seen("B takes"));
    }
    Portal* end = k.endsOnA ? d.a : d.b;
    EXPECT_TRUE(near(block->transform().position(), end->transform().position()));
    EXPECT_EQ(eventTimes(*s, "sound", "portalIn").size(), k.sends);
    EXPECT_TRUE(s->controls()->atRest());
    for (Portal* p : {d.a, d.b}) {
      EXPECT_FALSE(p->hasBlock);
      EXPECT_FALSE(p->ignore);
    }
  }
}

// Destroys a block and drops it from the coordinator's list, so that the move cycle's count
// still adds up without it.
void removeBlock(Session& s, Movement* m) {
  Controls& c = *s.controls();
  for (size_t i = 0; i < c.blocks.size(); ++i)
    if (c.blocks[i].get() == m) c.blocks.erase(c.blocks.begin() + static_cast<long>(i));
  s.world().destroy(m->gameObject());
  c.steadyBlocks = c.blockCount();
}

TEST(Portal, DoorWhoseBlockVanishedLetsGoOfTheBoard) {
  auto s = play(kDoorLegend,
                "######\n"
                "#br.1#\n"
                "######\n"
                "#1..R#\n"
                "######\n");
  Doors d = doors(*s);
  Controls& c = *s->controls();
  Movement* red = all<Movement>(*s).at(1);
  Movement* blue = all<Movement>(*s).at(0);
  s->swipe(Directions::right);
  Watch w(*s);
  w.on("take", [&] { return d.a->holdingObject.get() == &red->gameObject(); });
  w.runUntil("take");
  ASSERT_TRUE(w.seen("take"));
  while (red->travelling() || blue->travelling()) s->step();
  removeBlock(*s, red);
  ASSERT_TRUE(c.teleporting);
  ASSERT_FALSE(d.a->myCollider->enabled());

  const double lastHeld = w.at("take") + 0.2 - kFrame;
  while (s->world().time() < lastHeld - kFrame / 2) s->step();
  EXPECT_TRUE(c.teleporting) << "the flag holds until the first wait ends";
  s->step();
  EXPECT_FALSE(c.teleporting);
  EXPECT_TRUE(d.a->myCollider->enabled());
  EXPECT_FALSE(d.a->teleportingNow());
  EXPECT_FALSE(d.b->ignore) << "nothing was committed, so B was never asked";
  EXPECT_TRUE(eventTimes(*s, "sound", "portalIn").empty());

  // The next swipe is read, and the door takes the next block that comes.
  swipeAndSettle(*s, Directions::right);
  EXPECT_TRUE(near(blue->transform().position(), d.b->transform().position()));
  EXPECT_EQ(eventTimes(*s, "sound", "portalIn").size(), 1u);
}

}  // namespace
}  // namespace tomeli
