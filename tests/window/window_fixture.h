// The window front-end under test: SDL's offscreen video and dummy sound, a level pack and a
// save written for the test, and the game run to the moment its first level shows.
#pragma once
#include <gtest/gtest.h>

#include "play/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/window/window_game.h"
#include "board/movement.h"
#include "progress/level_loader.h"
#include "progress/save_file.h"
#include "progress/save_record.h"
#include "scenes/level_text.h"

namespace tomeli::window::testing {

// Headless drivers unless the person running the tests chose others.
inline const bool kHeadlessDrivers = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

inline std::string levelText(const std::string& grid, const std::string& legend = "") {
  return "title: Test\npar: 1\nbase: #303040\nconnector: #808080\ncolor r: #ff2020\ncolor b: #2040ff\n" +
         (legend.empty() ? "" : "legend:\n" + legend) + "grid:\n" + grid;
}

inline LevelDesc parsed(const std::string& text) {
  ParseResult r = parseLevel(text, "test.lvl");
  for (auto& e : r.errors) ADD_FAILURE() << e.text();
  return r.level ? *r.level : LevelDesc{};
}

struct WindowFixture : ::testing::Test {
  TempFolder folder{"tomeli-window"};
  std::ostringstream err;
  std::unique_ptr<WindowGame> game;

  // Opens the window on one level (or the compiled-in pack) with a language already chosen.
  void open(const std::string& level = {}, bool chooseLanguage = false) {
    WindowOptions o;
    o.software = true;
    o.hidden = true;
    o.dataDir = folder.path() + "/data";
    ASSERT_TRUE(ensureFolder(o.dataDir));
    if (!level.empty()) {
      o.levelsDir = folder.path() + "/levels";
      ASSERT_TRUE(ensureFolder(o.levelsDir));
      std::ofstream(o.levelsDir + "/order.txt") << "test.lvl\n";
      std::ofstream(o.levelsDir + "/test.lvl") << level;
    }
    SaveRecord r;
    r.languageDone = !chooseLanguage;
    ASSERT_TRUE(writeFileAtomically(o.dataDir + "/pavroth_tomeli.dat", encodeSaveRecord(r)));
    game = WindowGame::open(o, err);
    ASSERT_TRUE(game) << err.str();
    for (int i = 0; i < 60 * 20 && !levelShown(); ++i) game->step();
    ASSERT_TRUE(levelShown());
    settle();
  }

  bool levelShown() {
    LevelLoader* l = game->world().findOne<LevelLoader>();
    return l && l->currentLevel;
  }

  // Handles the events waiting, then steps until the loop would sleep; false if it never would.
  bool settle(int maxFrames = 60 * 20) {
    game->pump();
    for (int i = 0; i < maxFrames; ++i) {
      if (!game->wantsFrames()) return true;
      game->step();
    }
    return false;
  }

  // The window's normalised point of a layout point, as SDL gives touches.
  pf::Vec2 normalised(pf::Vec2 layout) {
    const pf::LayoutFit& f = game->view().options().layout;
    pf::Vec2 s = f.toScreen(layout);
    return {s.x / game->view().options().screenW, s.y / game->view().options().screenH};
  }

  static void pushFinger(Uint32 type, pf::Vec2 n, SDL_FingerID finger = 3) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = n.x;
    e.tfinger.y = n.y;
    e.tfinger.pressure = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  // A finger pressed and released on a control, as the player taps it.
  void tapControl(const std::string& name) {
    game->redraw();  // lays the view out for the window's size
    pf::Control* target = nullptr;
    for (pf::Control* c : game->world().findAll<pf::Control>())
      if (c->gameObject().name == name && c->gameObject().getComponent<pf::Button>()) target = c;
    ASSERT_TRUE(target) << name;
    pf::Vec2 centre{target->rect.x + target->rect.w / 2, target->rect.y + target->rect.h / 2};
    pushFinger(SDL_FINGERDOWN, normalised(centre));
    pushFinger(SDL_FINGERUP, normalised(centre));
    ASSERT_TRUE(settle());
  }

  std::vector<pf::Vec3> blockPositions() {
    std::vector<pf::Vec3> out;
    for (Movement* m : game->world().findAll<Movement>()) out.push_back(m->transform().position());
    return out;
  }
};

}  // namespace tomeli::window::testing
