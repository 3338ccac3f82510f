/*
 * Checks that the random generator follows its seed and ranges, and that a whole world run repeats
 * exactly from the same seed. The simulation writes touches, ray hits, reports, pulses and object
 * positions into one text stream, and the last test compares those texts. Movement, shakes, report
 * delays and the routine's waits draw from the world's single generator, so a change in the order
 * of work shifts later draws and shows up in the text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "fixtures.h"
#include "platform/random.h"
#include "platform/world.h"

using pf::Random;
using pf::Vec3;
using pftest::kDt;

namespace {

TEST(Random, TheSequenceIsFixedByTheSeed) {
  // Published splitmix64 outputs: the same numbers on every platform and compiler.
  Random r(1234567);
  EXPECT_EQ(r.next(), 6457827717110365317ull);
  EXPECT_EQ(r.next(), 3203168211198807973ull);
  EXPECT_EQ(r.next(), 9817491932198370423ull);
  EXPECT_EQ(Random(0).next(), 0xE220A8397B1DCDAFull);

  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    float x = a.value();
    EXPECT_EQ(x, b.value());
    // c advances on every pass, since |= doesn't skip its right side, so the sequences are
    // compared draw for draw.
    differs |= x != c.value();
  }
  EXPECT_TRUE(differs);
  a.setSeed(42);
  EXPECT_EQ(a.next(), Random(42).next()) << "reseeding starts the sequence again";
}

TEST(Random, ValuesStayInTheirRanges) {
  Random r(7);
  for (int i = 0; i < 10000; ++i) {
    float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    float f = r.range(-2, 3);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 3.0f);
    int k = r.rangeInt(-3, 4);
    ASSERT_GE(k, -3);
    ASSERT_LT(k, 4);
    ASSERT_LE(r.insideUnitSphere().sqrLength(), 1.0f);
  }
  // An empty or reversed range gives lo, as {5, 3} gives 5. From INT_MIN to INT_MAX the width is
  // 4294967295, too large for a 32-bit int, so subtracting the bounds as ints would overflow.
  struct Case {
    int lo, hi;
  } edges[] = {{5, 5}, {5, 3}, {0, 1}, {INT_MIN, INT_MAX}, {-1, INT_MAX}, {INT_MIN, 0}};
  for (auto e : edges) {
    for (int i = 0; i < 200; ++i) {
      int k = r.rangeInt(e.lo, e.hi);
      if (e.hi <= e.lo) {
        ASSERT_EQ(k, e.lo);
      } else {
        ASSERT_GE(k, e.lo);
        ASSERT_LT(k, e.hi);
      }
    }
  }
}

// A small board: bodies wander by random steps and get random shakes, volumes count touches,
// a ray caster reports what it sees, a routine and delayed calls pace things. The transcript
// of positions, touches and hits is the result.
class Wanderer : public pf::Component {
 public:
  // Must be set before the first step, since the hooks write through it.
  std::ostringstream* out = nullptr;

 protected:
  void update() override {
    auto& rnd = world().random();
    // Braces evaluate left to right, so x is drawn before z on every compiler; as plain function
    // arguments the order would be open.
    Vec3 step{rnd.range(-0.2f, 0.2f), 0, rnd.range(-0.2f, 0.2f)};
    transform().localPosition += step;
    if (rnd.value() < 0.1f)
      world().tweens().punchPosition(transform(), rnd.insideUnitSphere() * 0.3f, 0.3f, 10, 1);
    if (rnd.rangeInt(0, 50) == 0)
      invoke("Report", rnd.range(0, 0.5f), [this] { *out << "report " << gameObject().name << "\n"; });
  }
  void onTouchBegin(pf::Collider& other) override {
    *out << gameObject().name << " in " << other.gameObject().name << "\n";
  }
  void onTouchEnd(pf::Collider& other) override {
    *out << gameObject().name << " out " << other.gameObject().name << "\n";
  }
};

class Caster : public pf::Component {
 public:
  std::ostringstream* out = nullptr;

 protected:
  void update() override {
    for (auto& h : world().physics().raycastAll(world(), transform().position(), {1, 0, 0}, 20))
      *out << h.transform->gameObject().name << "@" << h.distance << " ";
    *out << "\n";
  }
};

pf::Routine pulse(std::ostringstream* out, pf::World* w) {
  for (;;) {
    // The first wait is drawn while the routine is being created, before any step.
    co_await pf::seconds(w->random().range(0.05f, 0.3f));
    *out << "pulse " << w->clock().frameCount() << "\n";
  }
}

std::string simulate(uint64_t seed) {
  pf::World world;
  // Seeded before anything is built, because pulse already draws during set-up.
  world.random().setSeed(seed);
  std::ostringstream out;
  // Nine significant digits tell any two different floats apart, so tiny drifts are not rounded
  // away.
  out.precision(9);
  for (int i = 0; i < 8; ++i) {
    pf::GameObject& b = world.create("body" + std::to_string(i));
    b.transform().localPosition = {static_cast<float>(i), 0, 0};
    b.addComponent<pf::Collider>();
    b.addComponent<pf::Rigidbody>();
    b.addComponent<Wanderer>().out = &out;
  }
  for (int i = 0; i < 3; ++i) {
    pf::GameObject& v = world.create("volume" + std::to_string(i));
    v.transform().localPosition = {2.0f * static_cast<float>(i), 0, 1};
    v.addComponent<pf::Collider>().isTrigger = true;
  }
  pf::GameObject& eye = world.create("eye");
  eye.transform().localPosition = {-3, 0, 0};
  Caster& caster = eye.addComponent<Caster>();
  caster.out = &out;
  caster.startRoutine(pulse(&out, &world));
  for (int f = 0; f < 240; ++f) {
    world.step(kDt);
    // The visiting order is part of the text too.
    world.forEachObject([&](pf::GameObject& o) {
      Vec3 p = o.transform().position();
      out << p.x << "," << p.y << "," << p.z << ";";
    });
    out << "\n";
  }
  return out.str();
}

TEST(Determinism, TheSameStepsWithTheSameSeedGiveTheSameResult) {
  const std::string first = simulate(42);
  EXPECT_EQ(first, simulate(42));
  EXPECT_NE(first, simulate(43)) << "the seed does reach the simulation";
  // Guards against two runs matching only because nothing happened.
  EXPECT_NE(first.find(" in volume"), std::string::npos) << "the run exercises touches";
  EXPECT_NE(first.find("pulse"), std::string::npos);
  EXPECT_NE(first.find("report"), std::string::npos);
}

}  // namespace
