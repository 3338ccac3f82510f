/*
 * Drives a world's input and UI controls by hand and checks what the game can read back. The input
 * cases feed touches, mouse and keys before a step, let a probe copy the readings while the world
 * updates, and compare that copy afterwards, because part of the input is cleared when the step
 * ends. The control cases build buttons, images and a text under one canvas and mostly query them
 * directly, without a step.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/ui.h"
#include "platform/world.h"

using pf::Key;
using pf::Touch;
using pf::TouchPhase;
using pf::Vec2;
using pftest::kDt;
using pftest::Probe;

namespace {

// What the game sees of the input in its frame step, and what is left of it a frame later.
struct Seen {
  int touches = 0;
  // Written only in a step that sees two or more touches, so after other steps it still holds an
  // older touch.
  Touch second{};
  bool down = false, up = false, held = false, space = false, escape = false;
  Vec2 mouse{};
};

struct InputFrames : ::testing::Test {
  pf::World world;
  // Bound to the world above it, which has to be declared first because members are initialised in
  // declaration order.
  pf::Input& input = world.input();
  Seen seen;
  InputFrames() {
    // The probe reads during the update, the moment game code would; reading after the step would
    // miss edges and touches already cleared.
    world.create("reader").addComponent<Probe>().whenUpdated = [this](Probe&) {
      seen.touches = input.touchCount();
      if (seen.touches > 1) seen.second = input.touch(1);
      seen.down = input.mouseButtonDown(0);
      seen.up = input.mouseButtonUp(0);
      seen.held = input.mouseButton(0);
      seen.space = input.keyDown(Key::Space);
      seen.escape = input.keyDown(Key::Escape);
      seen.mouse = input.mousePosition();
    };
  }
};

TEST_F(InputFrames, WhatIsFedForAFrameIsReadInItAndClearedAtItsEnd) {
  input.setTouches({{3, TouchPhase::began, {10, 20}}, {7, TouchPhase::moved, {30, 40}}});
  input.pressMouse(0, {5, 6});
  input.pressKey(Key::Space);
  world.step(kDt);
  EXPECT_EQ(seen.touches, 2);
  EXPECT_EQ(seen.second.fingerId, 7);
  EXPECT_EQ(seen.second.phase, TouchPhase::moved);
  EXPECT_EQ(seen.second.position, (Vec2{30, 40}));
  EXPECT_TRUE(seen.down);
  EXPECT_FALSE(seen.up);
  EXPECT_TRUE(seen.held);
  EXPECT_TRUE(seen.space);
  EXPECT_FALSE(seen.escape);
  EXPECT_EQ(seen.mouse, (Vec2{5, 6}));

  world.step(kDt);  // nothing new fed: the edges and presses are gone, the held button and position stay
  EXPECT_EQ(seen.touches, 0);
  EXPECT_FALSE(seen.down);
  EXPECT_TRUE(seen.held);
  EXPECT_FALSE(seen.space);
  EXPECT_EQ(seen.mouse, (Vec2{5, 6}));

  // The release gives one frame with the up edge set and the button no longer held; the step after
  // it must read no edge at all.
  input.releaseMouse(0, {8, 9});
  world.step(kDt);
  EXPECT_TRUE(seen.up);
  EXPECT_FALSE(seen.held);
  EXPECT_EQ(seen.mouse, (Vec2{8, 9}));
  world.step(kDt);
  EXPECT_FALSE(seen.up);
}

TEST_F(InputFrames, BadIndicesAndButtonsReadAsNothing) {
  input.addTouch({1, TouchPhase::ended, {1, 1}});
  input.pressMouse(7, {2, 2});  // no such button: only the position moves
  // 7 is the button just pressed, so a press stored under a bad index would show here; -1 and 3
  // have no press behind them.
  for (int b : {-1, 3, 7}) {
    EXPECT_FALSE(input.mouseButtonDown(b));
    EXPECT_FALSE(input.mouseButton(b));
  }
  EXPECT_EQ(input.mousePosition(), (Vec2{2, 2}));
  EXPECT_EQ(input.touch(0).phase, TouchPhase::ended);
  // One touch is present, so 1 is the first index past the end; an index outside the list yields a
  // canceled touch.
  for (int i : {-1, 1, 99}) EXPECT_EQ(input.touch(i).phase, TouchPhase::canceled) << i;
  EXPECT_EQ(input.pointerPosition(), (Vec2{1, 1})) << "the first touch is the pointer";
  // The step drops the touch, so the pointer falls back to the mouse, still at (2, 2) from the
  // press.
  world.step(kDt);
  EXPECT_EQ(input.pointerPosition(), (Vec2{2, 2})) << "else the mouse";
}

// ---- controls ----

struct Controls : ::testing::Test {
  pf::World world;
  pf::GameObject& canvas = world.create("canvas");
  // Covers x from 0 to 100 and y from 0 to 50. Its initialiser calls make(), which uses the world
  // and the canvas, so both must be declared before it.
  pf::Button& button = make<pf::Button>("button", {0, 0, 100, 50});
  int clicks = 0;
  Controls() { button.onClick.push_back([this] { ++clicks; }); }
  template <class T>
  T& make(const std::string& name, pf::Rect r) {
    T& c = world.create(name, &canvas.transform()).addComponent<T>();
    c.rect = r;
    return c;
  }
};

TEST_F(Controls, CodeTriggersClicksWhateverTheStateAndAPressNeedsAnInteractableActiveButton) {
  struct Case {
    bool interactable, objectOn, componentOn;
    bool pressAnswers;
  } cases[] = {{true, true, true, true},
               {false, true, true, false},
               {true, false, true, false},
               {true, true, false, false},
               {false, false, false, false}};
  // Each row sets all three switches again, so nothing carries over from the row before.
  for (auto c : cases) {
    button.interactable = c.interactable;
    button.gameObject().setActive(c.objectOn);
    button.setEnabled(c.componentOn);
    clicks = 0;
    button.triggerClick();
    EXPECT_EQ(clicks, 1) << c.interactable << c.objectOn << c.componentOn;
    EXPECT_EQ(button.press(), c.pressAnswers);
    // triggerClick() has already counted one click. press() adds a second only when it answers
    // true: the first row ends at 2, the others at 1.
    EXPECT_EQ(clicks, c.pressAnswers ? 2 : 1);
  }
}

TEST_F(Controls, ClickActionsRunInOrderAndMayChangeTheirOwnList) {
  std::vector<int> order;
  button.onClick = {[&] { order.push_back(1); },
                    [&] {
                      order.push_back(2);
                      button.onClick.clear();  // takes effect from the next click
                    },
                    [&] { order.push_back(3); }};
  // The first click logs 1, 2, 3 although the second action empties the list midway; the second
  // click finds no actions and adds nothing.
  button.triggerClick();
  button.triggerClick();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(Controls, ThePointerIsOverAControlThatIsActiveEnabledAndTakesThePointer) {
  // The controls stand 200 apart and are 100 wide, so a point meets one at most, and x = 150 falls
  // in a gap. The button's right edge at x = 100 is already outside it.
  make<pf::Text>("label", {200, 0, 100, 50});
  pf::Image& hidden = make<pf::Image>("hidden", {400, 0, 100, 50});
  hidden.gameObject().setActive(false);
  pf::Image& off = make<pf::Image>("off", {600, 0, 100, 50});
  off.setEnabled(false);
  struct Case {
    const char* name;
    Vec2 at;
    bool over;
  } cases[] = {
      {"on the button", {10, 10}, true},
      {"on its far edge", {100, 10}, false},
      {"beside everything", {150, 10}, false},
      {"on a text, which lets the pointer through", {210, 10}, false},
      {"on an inactive image", {410, 10}, false},
      {"on a disabled image", {610, 10}, false},
  };
  for (const auto& c : cases) {
    world.input().moveMouse(c.at);
    EXPECT_EQ(pf::isPointerOverControl(world), c.over) << c.name;
  }
  // The mouse rests in the gap and the touch on the button, so a true answer can come only from
  // the touch.
  world.input().moveMouse({150, 10});
  world.input().addTouch({0, TouchPhase::began, {10, 10}});
  EXPECT_TRUE(pf::isPointerOverControl(world)) << "a touch counts before the mouse";
}

TEST_F(Controls, TheButtonUnderAPointIsTheLastLaidOut) {
  // Spans x from 50 to 150 and overlaps the first button between 50 and 100: x = 60 lies in both,
  // x = 10 only in the first.
  pf::Button& top = make<pf::Button>("top", {50, 0, 100, 50});
  EXPECT_EQ(pf::buttonAt(world, {60, 10}), &top);
  EXPECT_EQ(pf::buttonAt(world, {10, 10}), &button);
  EXPECT_EQ(pf::buttonAt(world, {500, 10}), nullptr);
  // An inactive button is passed over, so the one beneath it answers for the same point.
  top.gameObject().setActive(false);
  EXPECT_EQ(pf::buttonAt(world, {60, 10}), &button);
}

}  // namespace
