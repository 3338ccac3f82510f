// The board effect, the intro's title reveal and the decorations on a bare world stepped at
// the fixed frame time; moments are counted in frames from the call that starts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "feedback/decorations.h"
#include "feedback/design_effects.h"
#include "feedback/name_effect.h"
#include "platform/fixtures.h"
#include "platform/render.h"

namespace tomeli {
namespace {

using pftest::kDt;
using pftest::stepFrames;

// Rounds to the nearest frame: 0.35 s is 21 frames, and a product that falls a hair under a whole
// number must not lose one, as a plain cast would make it.
int frames(double seconds) { return static_cast<int>(std::lround(seconds * 60)); }

// ---- swipe board effect ----

// Design parts under a parent turned a quarter about y, so that local and world axes differ.
struct Board {
  pf::World world;
  // In creation order, so `parts[i]` rests at local x = i; the tests rely on that when they check
  // that a part has come back.
  std::vector<pf::Transform*> parts;
  DesignEffects* effect;

  // The style is set before the closing step, so the effect has it when its first frame runs. The
  // swipe direction is left as it is; a test that needs one sets it before `PlayEffect`.
  explicit Board(int partCount, DesignStyle style = DesignStyle::slide) {
    pf::GameObject& level = world.create("Level");
    level.transform().localRotation = pf::Quat::euler(0, 90, 0);
    for (int i = 0; i < partCount; ++i) {
      pf::GameObject& p = world.create("Part " + std::to_string(i), &level.transform());
      p.tag = "Design";
      p.transform().localPosition = {static_cast<float>(i), 0, 2};
      // Three different sizes, so a punch that mixes up axes, or restores a uniform scale, shows
      // up in the comparisons.
      p.transform().localScale = {1, 2, 3};
      parts.push_back(&p.transform());
    }
    // A child without the tag: `partCount` would come out one too high if the effect took every
    // child.
    world.create("Untagged", &level.transform());
    effect = &level.addComponent<DesignEffects>();
    effect->_style = style;
    world.step(kDt);
  }
  // Adds up tweens, not parts: a part with two punches on it counts twice, which is how a stacked
  // punch is noticed.
  size_t punching() {
    size_t n = 0;
    for (pf::Transform* p : parts) n += world.tweens().runningOn(*p);
    return n;
  }
};

struct CooldownCase {
  const char* name;
  DesignStyle style;
  int parts;
  int cooldownFrames;  // 0: no effect and no cooldown
};

TEST(DesignEffects, EachStyleHoldsItsCooldownAndDropsSwipesMeanwhile) {
  const CooldownCase cases[] = {
      {"slide", DesignStyle::slide, 3, frames(0.35)},
      {"scale", DesignStyle::scale, 3, frames(0.85)},
      {"no design parts: the cooldown still runs", DesignStyle::slide, 0, frames(0.35)},
      {"unknown style", static_cast<DesignStyle>(7), 3, 0},
  };
  for (const CooldownCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board b(c.parts, c.style);
    EXPECT_EQ(b.effect->partCount(), static_cast<size_t>(c.parts)) << "only the tagged parts";
    b.effect->PlayEffect();
    // Style 7 has no effect of its own. The swipe must then leave nothing behind: no tween, no
    // cooldown and nothing waiting on the clock.
    if (c.cooldownFrames == 0) {
      EXPECT_TRUE(b.effect->isReady());
      EXPECT_EQ(b.punching(), 0u);
      EXPECT_EQ(b.world.clock().pending(), 0u);
      continue;
    }
    EXPECT_EQ(b.punching(), static_cast<size_t>(c.parts));
    stepFrames(b.world, frames(0.2));
    b.effect->PlayEffect();  // a swipe 0.2 s later plays nothing
    // At most, not exactly: a punch may be over by now, but a count above the number of parts
    // would mean the dropped swipe had stacked a second one.
    EXPECT_LE(b.punching(), static_cast<size_t>(c.parts));
    // 12 frames have passed, so this stops one short of the end: for slide 21 - 12 - 1 = 8 more,
    // up to frame 20; for scale 51 - 12 - 1 = 38, up to frame 50.
    stepFrames(b.world, c.cooldownFrames - frames(0.2) - 1);
    EXPECT_FALSE(b.effect->isReady()) << "one frame before the cooldown ends";
    stepFrames(b.world, 1);
    EXPECT_TRUE(b.effect->isReady());
    stepFrames(b.world, frames(1));  // every punch has ended
    for (size_t i = 0; i < b.parts.size(); ++i) {
      // Compared exactly: a rest pose that is off by a rounding error would drift further with
      // each swipe.
      EXPECT_EQ(b.parts[i]->localScale, (pf::Vec3{1, 2, 3}));
      EXPECT_EQ(b.parts[i]->localPosition, (pf::Vec3{static_cast<float>(i), 0, 2}));
    }
    // A second full round shows that the end of the cooldown really lets a swipe through, and does
    // not just change what `isReady` says.
    b.effect->PlayEffect();
    EXPECT_EQ(b.punching(), static_cast<size_t>(c.parts));
    EXPECT_FALSE(b.effect->isReady());
  }
}

// The movement is read in local positions while the parent is turned 90 degrees. A punch along the
// world axes would therefore show up on the wrong local axis and fail.
TEST(DesignEffects, SlidePunchesEveryPartAlongTheSwipeInItsParentsAxes) {
  const struct {
    Directions direction;
    pf::Vec3 axis;
  } cases[] = {
      {Directions::right, {1, 0, 0}},
      {Directions::left, {-1, 0, 0}},
      {Directions::up, {0, 0, 1}},
      {Directions::down, {0, 0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    Board b(2);
    std::vector<pf::Vec3> start;
    for (pf::Transform* p : b.parts) start.push_back(p->localPosition);
    b.effect->_direction = c.direction;
    b.effect->PlayEffect();
    // Three frames are 0.05 s, early enough to catch the first swing, before the punch turns back
    // through the rest position.
    stepFrames(b.world, 3);
    for (size_t i = 0; i < b.parts.size(); ++i) {
      const pf::Vec3 moved = b.parts[i]->localPosition - start[i];
      EXPECT_GT(pf::dot(moved, c.axis), 0.01f) << "part " << i << " swings towards the swipe first";
      EXPECT_LE(moved.length(), 0.1f + 1e-6f);
      // The difference vanishes only if the movement is parallel to the axis and has its sign; a
      // sideways part or a swing the other way leaves a remainder.
      EXPECT_LT((moved - c.axis * moved.length()).length(), 1e-6f) << "and only along it";
      EXPECT_LT((moved - (b.parts[0]->localPosition - start[0])).length(), 1e-6f) << "all parts move together";
    }
    // 3 + 18 = 21 frames, the whole slide cooldown, after which the parts must be back exactly.
    stepFrames(b.world, frames(0.3));
    for (size_t i = 0; i < b.parts.size(); ++i) EXPECT_EQ(b.parts[i]->localPosition, start[i]);
  }
}

// The same amount comes off x, y and z although the part rests at 1, 2 and 3, so the punch is an
// offset to the scale, not a factor on it.
TEST(DesignEffects, ScalePunchShrinksEveryAxisByAtMostThePunchSize) {
  for (float size : {0.12f, 0.5f}) {
    SCOPED_TRACE(size);
    Board b(2, DesignStyle::scale);
    b.effect->punchSize = size;
    b.effect->PlayEffect();
    float deepest = 0;
    for (int f = 0; f < frames(0.8); ++f) {
      stepFrames(b.world, 1);
      const pf::Vec3 d = b.parts[1]->localScale - pf::Vec3{1, 2, 3};
      EXPECT_NEAR(d.x, d.y, 1e-6f);
      EXPECT_NEAR(d.y, d.z, 1e-6f);
      // Starts at 0 and takes only smaller values, so it ends as the lowest point of the whole
      // punch, whichever frame that falls on.
      deepest = std::min(deepest, d.x);
    }
    // With a size of 0.12 the lowest point must lie between -0.06 and -0.12: deep enough to be
    // seen, and never beyond the size set.
    EXPECT_LT(deepest, -size / 2);
    EXPECT_GE(deepest, -size - 1e-6f);
    EXPECT_EQ(b.parts[1]->localScale, (pf::Vec3{1, 2, 3}));
  }
}

// ---- intro title reveal ----

struct IntroCase {
  const char* name;
  // Scales before the first frame. Only x is remembered, as the width to grow to; y and z are
  // replaced by 0.1 and 1.
  std::vector<pf::Vec3> scales;
  bool reveal;
};

TEST(NameEffect, HidesTheTitleRevealsItsWidthAndLoadsTheGameScene) {
  const IntroCase cases[] = {
      {"title revealed", {{2, 5, 3}, {0.8f, 1, 1}}, true},
      {"no connectors", {}, true},
      {"never signalled", {{2, 5, 3}}, false},
  };
  for (const IntroCase& c : cases) {
    SCOPED_TRACE(c.name);
    pf::World w;
    // The reveal ends by loading scene 1, so that index must be registered; the object it creates
    // shows that the scene was really built.
    w.addScene(1, [](pf::World& game) { game.create("Game Scene"); });
    pf::GameObject& title = w.create("Title");
    auto& effect = title.addComponent<NameEffect>();
    std::vector<pf::Transform*> connectors;
    for (pf::Vec3 s : c.scales) {
      pf::Transform& t = w.create("Connector", &title.transform()).transform();
      t.localScale = s;
      connectors.push_back(&t);
      effect.connectors.push_back(&t);
    }
    auto& sound = title.addComponent<pf::AudioSource>();
    sound.clip = pf::makeClip("intro", 2);
    effect._audio = &sound;
    w.step(kDt);
    // The start hides a connector by its width alone: {2, 5, 3} becomes {0, 0.1, 1}, and the 2 is
    // kept in `sizes` at the connector's own index.
    for (pf::Transform* t : connectors) EXPECT_EQ(t->localScale, (pf::Vec3{0, 0.1f, 1}));
    ASSERT_EQ(effect.sizes.size(), c.scales.size());
    for (size_t i = 0; i < c.scales.size(); ++i) EXPECT_EQ(effect.sizes[i], c.scales[i].x);

    // Ten seconds are far beyond the 4.2 s of a full reveal, so nothing may start by itself
    // without `CallReveal`.
    if (!c.reveal) {
      stepFrames(w, frames(10));
      for (pf::Transform* t : connectors) EXPECT_EQ(t->localScale, (pf::Vec3{0, 0.1f, 1}));
      EXPECT_EQ(w.scenesLoaded(), 0);
      EXPECT_FALSE(sound.isPlaying());
      continue;
    }
    effect.CallReveal();
    EXPECT_TRUE(sound.isPlaying());
    // The steps add up from the call: 71 frames here, 138 after the next, then 251, and 252 for
    // the load.
    stepFrames(w, frames(1.2) - 1);
    for (pf::Transform* t : connectors) EXPECT_EQ(t->localScale.x, 0) << "nothing grows before 1.2 s";
    stepFrames(w, frames(2.3) - frames(1.2) + 1);
    for (size_t i = 0; i < connectors.size(); ++i)
      EXPECT_EQ(connectors[i]->localScale, (pf::Vec3{c.scales[i].x, 0.1f, 1})) << "full width by 2.3 s";
    stepFrames(w, frames(4.2) - frames(2.3) - 1);
    EXPECT_EQ(w.scenesLoaded(), 0) << "one frame before 4.2 s";
    // This frame replaces the scene and takes the title with it, so `effect`, `sound` and
    // `connectors` must not be used from here on.
    stepFrames(w, 1);
    EXPECT_EQ(w.scenesLoaded(), 1);
    EXPECT_EQ(w.sceneIndex(), 1);
    EXPECT_NE(w.findByName("Game Scene"), nullptr);
    EXPECT_EQ(w.findByName("Title"), nullptr) << "the game scene replaces the intro";
  }
}

// ---- ambient decorations ----

TEST(RandomRotate, SpeedZeroNeverTurnsButDrawsAnewWhenTwoSecondsAreReached) {
  const struct {
    float dt;
    // At 0.9 s a frame, 2 s are passed on frame 3. Were the extra 0.7 s kept, the next draw would
    // come on frame 5 (0.7 + 1.8 = 2.5), not on frame 6.
    std::vector<int> draws;  // frames that draw new rates
  } cases[] = {
      {0.5f, {4, 8, 12}},  // exactly 2 s counts as reached
      {0.9f, {3, 6, 9, 12}},  // 2.7 s: the 0.7 s past 2 are dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    pf::World w;
    pf::Random mirror;  // the world's source, seeded alike
    auto draw = [&mirror] {
      // Separate variables fix the order x, y, z; as arguments of a call the three draws could
      // happen in any order and no longer match the world's.
      float x = mirror.range(0, 360), y = mirror.range(0, 360), z = mirror.range(0, 360);
      return pf::Vec3{x, y, z};
    };
    pf::GameObject& o = w.create("Tumbler");
    o.transform().localRotation = pf::Quat::euler(10, 20, 30);
    auto& r = o.addComponent<RandomRotate>();
    std::vector<int> seen;
    pf::Vec3 rates{};
    for (int f = 1; f <= 12; ++f) {
      w.step(c.dt);
      if (f == 1) {
        EXPECT_EQ(r.rates(), draw()) << "the first rates come at start";
        rates = r.rates();
      } else if (!(r.rates() == rates)) {
        // A draw is recognised by changed rates. Each one is checked against the mirror, so an
        // extra hidden draw would put all later ones out of step.
        seen.push_back(f);
        EXPECT_EQ(r.rates(), draw());
        rates = r.rates();
      }
      EXPECT_EQ(o.transform().localRotation, pf::Quat::euler(10, 20, 30));
    }
    EXPECT_EQ(seen, c.draws);
  }
}

TEST(SimpleRotator, TurnsTenDegreesASecondAboutTheWorldVerticalWhateverItsOrientation) {
  const struct {
    const char* name;
    pf::Quat parent, local;
  } cases[] = {
      {"upright", {}, {}},
      {"on its side", {}, pf::Quat::euler(90, 0, 0)},
      {"tilted", {}, pf::Quat::euler(30, 45, 60)},
      {"under a tilted parent", pf::Quat::euler(0, 0, 90), pf::Quat::euler(10, 20, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pf::World w;
    pf::GameObject& holder = w.create("Holder");
    holder.transform().localRotation = c.parent;
    pf::GameObject& o = w.create("Spinner", &holder.transform());
    o.transform().localRotation = c.local;
    o.addComponent<SimpleRotator>();
    const pf::Quat before = o.transform().rotation();
    stepFrames(w, 60);
    // Multiplied from the left, the turn is about the world's vertical; from the right it would be
    // about the object's own, and the tilted cases would differ.
    const pf::Quat expected = pf::Quat::angleAxis(10, {0, 1, 0}) * before;
    EXPECT_TRUE(pf::sameRotation(o.transform().rotation(), expected))
        << "dot " << pf::dot(o.transform().rotation(), expected);
    EXPECT_EQ(holder.transform().localRotation, c.parent) << "only the object itself turns";
  }
}

TEST(RandomColor, GivesEachChildItsOwnColourAndLeavesTheMaterialAlone) {
  pf::World w;
  pf::Random mirror;
  pf::GameObject& deco = w.create("Decorations");
  const pf::MaterialPtr shared = pf::makeMaterial("deco", {0.2f, 0.3f, 0.4f, 1});
  std::vector<pf::MeshRenderer*> renderers;
  for (int i = 0; i < 3; ++i) {
    auto& r = w.create("Bit", &deco.transform()).addComponent<pf::MeshRenderer>();
    r.sharedMaterial = shared;
    renderers.push_back(&r);
    // It stands between the first and second renderer, so a draw spent on it would shift the
    // colours of both later ones.
    if (i == 0) w.create("Bare", &deco.transform());  // no renderer: skipped, no draw spent
  }
  deco.addComponent<RandomColor>();
  w.step(kDt);
  for (pf::MeshRenderer* r : renderers) {
    // The order of the draws is part of what is checked: red, green, blue, child after child, with
    // alpha fixed at 1.
    float red = mirror.value(), green = mirror.value(), blue = mirror.value();
    const pf::Color c{red, green, blue, 1};
    EXPECT_EQ(r->colorOverrides.size(), 2u);
    EXPECT_EQ(r->colorOverrides["_MainColor"], c);
    // The key has to be spelled exactly as it stands here; it takes the same colour as the other
    // one.
    EXPECT_EQ(r->colorOverrides["_AmbinetColor"], c);
  }
  EXPECT_EQ(shared->color, (pf::Color{0.2f, 0.3f, 0.4f, 1}));
  const auto first = renderers[2]->colorOverrides;
  stepFrames(w, 60);
  EXPECT_EQ(renderers[2]->colorOverrides, first) << "coloured once, at start";
}

TEST(RandomColor, WithoutChildrenChangesNothing) {
  pf::World w;
  pf::GameObject& deco = w.create("Decorations");
  auto& own = deco.addComponent<pf::MeshRenderer>();
  deco.addComponent<RandomColor>();
  w.step(kDt);
  EXPECT_TRUE(own.colorOverrides.empty()) << "its own renderer is not a child";
  // The world's next number equals the first of a fresh source, which holds only if nothing was
  // drawn before.
  EXPECT_EQ(w.random().next(), pf::Random().next()) << "no number was drawn";
}

}  // namespace
}  // namespace tomeli
