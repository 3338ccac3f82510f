// The window front-end, headless: SDL events in, pixels out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "play/session.h"
#include "app/window/desktop_services.h"
#include "app/window/screenshot.h"
#include "app/window/sound.h"
#include "board/controls.h"
#include "menus/services_links.h"
#include "menus/ui_manager.h"
#include "progress/data_holder.h"
#include "progress/save_file.h"
#include "scenes/labels.h"
#include "window_fixture.h"

namespace tomeli::window {
namespace {

using testing::WindowFixture;

// Columns and rows count from 0 with the wall included: the red block starts at (1, 1) and the
// blue one at (5, 1). A swipe down takes both to row 3, where the bottom wall stops them.
const char* kTwoBlocks =
    "#######\n"
    "#r...b#\n"
    "#.....#\n"
    "#..R.B#\n"
    "#######\n";

// Cuts the point down to whole pixels and reads the row-by-row array. The index is taken
// unchecked, so the point must lie inside the picture.
uint32_t pixelAt(const Shot& s, pf::Vec2 p) {
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  return s.argb[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
}

// Packs a colour the way a shot stores its pixels, with alpha set to 255 whatever c.a holds: {255,
// 32, 32} becomes 0xffff2020.
uint32_t argbOf(pf::Rgba8 c) {
  return 0xff000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
}

// Where a block's top shows, clear of the charge dot in its middle.
pf::Vec2 topOfCell(const Shot& s, const LevelDesc& level, int col, int row) {
  // The row count goes in with the cell, since a board position depends on the height of the
  // level. The point projected below is 0.28 off the cell's centre in both x and z.
  BoardXZ b = boardXZ(col, row, level.rows);
  pf::Vec3 p;
  EXPECT_TRUE(s.view.camera.project({static_cast<float>(b.x) - 0.28f, 0.45f, static_cast<float>(b.z) - 0.28f}, p));
  return {p.x, p.y};
}

// Plays each script in a fresh screenshot and compares single pixels with colours worked out from
// the level's own header: #ff2020 and #2040ff, shaded for a face that looks up. The match is
// exact, so a change in shading, camera or block height shows up here as well as a wrong move.
TEST(WindowScreenshot, AfterAScriptedSwipeEachBlockShowsItsColourWhereTheEndStatePutsIt) {
  const LevelDesc level = testing::parsed(testing::levelText(kTwoBlocks));
  const pf::Color red = pf::Color{1.0f, 32 / 255.0f, 32 / 255.0f, 1}, blue{32 / 255.0f, 64 / 255.0f, 1.0f, 1};
  const uint32_t redTop = argbOf(pf::toRgba8(pf::shade(red, pf::kUpNormal)));
  const uint32_t blueTop = argbOf(pf::toRgba8(pf::shade(blue, pf::kUpNormal)));
  // The end cells follow from the sliding rule. After D both blocks stand in row 3; then R sends
  // red right until blue in column 5 stops it at column 4. With L, red is already at the wall and
  // stays in column 1, so blue slides along row 1 and stops beside it in column 2.
  struct Case {
    const char* swipes;
    int redCol, redRow, blueCol, blueRow;
  } cases[] = {{"", 1, 1, 5, 1}, {"D", 1, 3, 5, 3}, {"DR", 4, 3, 5, 3}, {"L", 1, 1, 2, 1}};
  for (const Case& c : cases) {
    ShotRequest r;
    r.levels = {level};
    // The settle after the swipes lets the blocks come to rest. Without it the picture could catch
    // them between two cells.
    r.actions = {{ShotAction::Kind::swipes, c.swipes, 0}, {ShotAction::Kind::settle, {}, 0}};
    Shot shot;
    std::string error;
    ASSERT_TRUE(takeScreenshot(r, shot, error)) << error;
    // The request sets no size, so this is the default one, 540 by 960.
    ASSERT_EQ(shot.argb.size(), 540u * 960u);
    EXPECT_EQ(pixelAt(shot, topOfCell(shot, level, c.redCol, c.redRow)), redTop) << c.swipes;
    EXPECT_EQ(pixelAt(shot, topOfCell(shot, level, c.blueCol, c.blueRow)), blueTop) << c.swipes;
    // Where they started shows no block any more.
    if (c.redCol != 1 || c.redRow != 1) {
      // Asked only when red has left (1, 1). In the cases with no swipe and with L it still stands
      // there, and the colour would rightly be found.
      EXPECT_NE(pixelAt(shot, topOfCell(shot, level, 1, 1)), redTop) << c.swipes;
    }
  }
}

// Takes one request twice and wants every pixel equal. The picture is taken 0.1 s after the swipe
// with no settle between, so the timing of the steps has to repeat as well as the drawing.
TEST(WindowScreenshot, TheSamePictureEveryTime) {
  ShotRequest r;
  r.level = 1;
  r.actions = {{ShotAction::Kind::swipes, "R", 0}, {ShotAction::Kind::wait, {}, 0.1}};
  Shot a, b;
  std::string error;
  ASSERT_TRUE(takeScreenshot(r, a, error)) << error;
  ASSERT_TRUE(takeScreenshot(r, b, error)) << error;
  EXPECT_TRUE(a.argb == b.argb);
  ShotRequest tap = r;
  tap.actions = {{ShotAction::Kind::tap, "No Such Button", 0}};
  // A tap on a button that isn't there must fail the whole request, and the error must name the
  // button.
  EXPECT_FALSE(takeScreenshot(tap, a, error));
  EXPECT_NE(error.find("No Such Button"), std::string::npos);
}

TEST(WindowScreenshot, EveryLanguageShowsItsChooserNameWithoutAMissingGlyph) {
  for (int id = 0; id < kLanguageCount; ++id) {
    ShotRequest r;
    r.chooser = true;
    r.language = id;
    Shot shot;
    std::string error;
    ASSERT_TRUE(takeScreenshot(r, shot, error)) << error;
    for (const std::string& p : shot.fontProblems) ADD_FAILURE() << p;
    const std::string want = label("language").of(id);
    // Points into shot.list, so it is good only as long as this round's shot.
    const pf::TextRun* name = nullptr;
    for (const pf::TextRun& t : shot.list.texts)
      if (t.source == "Language Name") name = &t;
    ASSERT_TRUE(name) << id;
    EXPECT_EQ(name->text, want);
    // A missing glyph would still paint something, so the count of bright pixels below could not
    // tell it from a real letter.
    EXPECT_EQ(shot.missingGlyphRuns, 0) << want;
    // The name is drawn: bright text pixels inside its box.
    int bright = 0;
    for (int y = static_cast<int>(name->box.y); y < static_cast<int>(name->box.y + name->box.h); ++y)
      for (int x = static_cast<int>(name->box.x); x < static_cast<int>(name->box.x + name->box.w); ++x) {
        const uint32_t p = pixelAt(shot, {static_cast<float>(x), static_cast<float>(y)});
        // A pixel counts as bright when red, green and blue are each above 200, which leaves out
        // strongly coloured pixels.
        bright += ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200;
      }
    EXPECT_GT(bright, 100) << want;
  }
}

// Plays the same level twice: once in a session that is told to swipe down, once in the window
// through raw finger events. The end positions must agree block by block, which relies on both
// worlds listing their blocks in the same order.
TEST_F(WindowFixture, AFingerDragPushedAsSdlEventsMovesTheBlocksLikeASwipe) {
  open(testing::levelText(kTwoBlocks));
  Session reference({testing::parsed(testing::levelText(kTwoBlocks))});
  reference.step();
  reference.swipe(Directions::down);
  ASSERT_TRUE(reference.settle());
  std::vector<pf::Vec3> want;
  for (Movement* m : reference.world().findAll<Movement>()) want.push_back(m->transform().position());

  // Kept so that the test can't pass with a drag that did nothing.
  const std::vector<pf::Vec3> before = blockPositions();
  // A drag downwards over the board, with the wobble of a real hand.
  pushFinger(SDL_FINGERDOWN, normalised({250, 600}));
  // Layout y grows upwards, so a drag down lowers it: 560, 520 and so on to 360, with the release
  // at 340. Meanwhile x swings between 256 and 250, and that sideways motion must not turn the
  // swipe.
  for (int i = 1; i <= 6; ++i) pushFinger(SDL_FINGERMOTION, normalised({250.0f + static_cast<float>(i % 2) * 6, 600.0f - 40.0f * static_cast<float>(i)}));
  pushFinger(SDL_FINGERUP, normalised({256, 340}));
  ASSERT_TRUE(settle());
  const std::vector<pf::Vec3> after = blockPositions();
  ASSERT_EQ(after.size(), want.size());
  EXPECT_NE(after, before);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(pf::samePosition(after[i], want[i])) << i;
}

TEST_F(WindowFixture, ArrowKeysSwipeAndTheLoopSleepsOnceTheBoardIsAtRest) {
  open(testing::levelText(kTwoBlocks));
  EXPECT_FALSE(game->wantsFrames()) << "nothing moves: the loop waits for input";
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_DOWN;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  // Only handles the event. No frame is stepped yet, so the check below sees that the key alone
  // woke the loop.
  game->pump();
  EXPECT_TRUE(game->wantsFrames());
  int frames = 0;
  // The limit of 600 makes a board that never comes to rest fail the test instead of hanging it.
  while (game->wantsFrames() && frames < 600) {
    game->step();
    ++frames;
  }
  EXPECT_LT(frames, 60) << "two cells at 20 units a second, and a few frames to settle";
  Controls* c = game->world().findOne<Controls>();
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->atRest());
  // Index 0 is taken to be red, the first block the world lists.
  EXPECT_FLOAT_EQ(blockPositions()[0].z, 1.0f) << "red slid down two rows";
}

// Each undo key is tried on a fresh swipe down, and each time the board must be back at its first
// positions. The hint is asked for last, from that same starting board.
TEST_F(WindowFixture, ZAndBackspaceUndoRAndHShowAHint) {
  open(testing::levelText("#####\n#r..#\n#..R#\n#####\n"));
  const std::vector<pf::Vec3> before = blockPositions();
  // Settles after every key, so the next one meets a board at rest. A failed ASSERT in here leaves
  // only the lambda, and the test goes on.
  auto press = [&](SDL_Keycode k) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = k;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ASSERT_TRUE(settle());
  };
  press(SDLK_DOWN);
  // Shows that the swipe did move the block. Otherwise the undo checks would hold even if the keys
  // did nothing.
  ASSERT_NE(blockPositions(), before);
  press(SDLK_z);
  EXPECT_EQ(blockPositions(), before);
  press(SDLK_DOWN);
  press(SDLK_BACKSPACE);
  EXPECT_EQ(blockPositions(), before);
  press(SDLK_DOWN);
  press(SDLK_r);
  EXPECT_EQ(blockPositions(), before);
  // The hint is found on its own thread while the loop keeps stepping (frames cost nothing
  // here, so the wait is for the thread, in real time).
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_h;
  // Sent without press(), because its settle() asserts that the loop falls asleep within 1200
  // frames. Those pass in almost no real time, while the search may still be running.
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  game->pump();
  PlayLayer& play = *game->world().findOne<PlayLayer>();
  Directions d;
  // At most 10000 rounds with a pause of about 1 ms each, so a search that never ends fails after
  // some ten seconds.
  for (int i = 0; i < 10000 && !play.hintShown(d); ++i) {
    EXPECT_TRUE(game->wantsFrames()) << "the loop steps while the hint is searched";
    game->step();
    if (!play.hintShown(d)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // d has no starting value, so it may be read only once hintShown has returned true.
  ASSERT_TRUE(play.hintShown(d)) << play.lastAction();
  // Red can reach the R cell by right then down or by down then right, two swipes either way. The
  // test holds the hint to right.
  EXPECT_EQ(d, Directions::right);
}

// Reads the window's pixels before and after the tap and counts the differences inside the button.
// This proves that the new image reaches the screen and that nothing else in the button is
// repainted differently.
TEST_F(WindowFixture, ATapOnTheSoundToggleFlipsItsImage) {
  open(testing::levelText(kTwoBlocks));
  // tapControl settles, so the menu stands still before the first picture is taken. Any motion
  // left over would count as a difference.
  tapControl("Menu");
  UI_Manager* menu = game->world().findOne<UI_Manager>();
  ASSERT_TRUE(menu && menu->sound);
  pf::Image* image = menu->sound->targetGraphic.get();
  ASSERT_TRUE(image);
  ASSERT_EQ(image->sprite, "sound-on");
  std::vector<uint32_t> on, off;
  int w = 0, h = 0;
  ASSERT_TRUE(game->paintAndRead(on, w, h));
  tapControl("Sound");
  EXPECT_EQ(image->sprite, "sound-off");
  EXPECT_TRUE(DataHolder::instance->soundOff);
  ASSERT_TRUE(game->paintAndRead(off, w, h));
  // Within the button, only the icon square at its left end changed.
  const pf::ScreenRect box = game->view().options().layout.toScreen(image->rect);
  // The icon square is as wide as the button is high, so x < box.x + box.h picks the icon and the
  // rest is caption. In a button 200 wide and 40 high, the first 40 columns are icon.
  int changed = 0, caption = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      if (on[i] != off[i]) (x < box.x + box.h ? changed : caption) += 1;
    }
  EXPECT_GT(changed, 50);
  EXPECT_EQ(caption, 0);
}

TEST_F(WindowFixture, LosingFocusPausesAndSavesClosingQuitsAndSaves) {
  open(testing::levelText(kTwoBlocks));
  // Opening the game may have saved already, so the later checks count from this number.
  const int saves = DataHolder::instance->saveCount();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  game->pump();
  EXPECT_TRUE(game->paused());
  EXPECT_FALSE(game->wantsFrames());
  EXPECT_EQ(DataHolder::instance->saveCount(), saves + 1);
  // The same event struct is used again. SDL copies an event when it is pushed, so changing it
  // afterwards doesn't touch the earlier one.
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  game->pump();
  EXPECT_FALSE(game->paused());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  game->pump();
  game->step();
  EXPECT_TRUE(game->quitted());
  EXPECT_EQ(DataHolder::instance->saveCount(), saves + 3) << "the pause, the resume and the quit each save";
  // Called last, since run() on a game that had not quit would keep looping and the test would
  // never return.
  EXPECT_EQ(game->run(), 0) << "a quitted game's loop ends at once";
}

// A save that fails shows on screen, in the player's language, once.
TEST_F(WindowFixture, AFailedSaveIsToldOnScreen) {
  open(testing::levelText(kTwoBlocks));
  // Language 3 is the one whose text is looked for below. Set before the save, so that the notice
  // is worded in it.
  DataHolder::instance->languageID = 3;
  setSaveFaultForTesting(SaveFault::rename);
  DataHolder::instance->saveData();
  game->step();
  // The fault is needed only for the one save above. It is global, so it is taken back at once,
  // before later saves meet it.
  setSaveFaultForTesting(SaveFault::none);
  auto shown = [&] {
    // Rebuilds the draw list first, so the texts looked through are those of the present moment.
    game->redraw();
    for (const pf::TextRun& t : game->drawList().texts)
      if (t.text == "No se pudo guardar el progreso") return true;
    return false;
  };
  EXPECT_TRUE(shown());
  // The loop sleeps only after the notice has run out, so settling is enough to wait for its end.
  ASSERT_TRUE(settle());
  EXPECT_FALSE(shown());
}

// Opens a window wider than high and taps where the layout says the button is drawn. Drawing and
// touch input must use the same shift and scale, or the tap would miss.
TEST(WindowLandscape, ATapLandsOnTheButtonWhereTheLandscapeLayoutDrawsIt) {
  TempFolder dir{"tomeli-window"};
  WindowOptions o;
  o.software = o.hidden = true;
  o.width = 960;
  o.height = 540;
  o.dataDir = dir.path();
  SaveRecord r;
  r.languageDone = true;
  ASSERT_TRUE(writeFileAtomically(dir.path() + "/pavroth_tomeli.dat", encodeSaveRecord(r)));
  std::ostringstream err;
  auto g = WindowGame::open(o, err);
  ASSERT_TRUE(g) << err.str();
  // Steps a fixed 480 frames, eight seconds at 60 a second, because this test has no fixture to
  // wait for the level.
  for (int i = 0; i < 60 * 8; ++i) g->step();
  g->redraw();
  pf::Control* menu = nullptr;
  for (pf::Control* c : g->world().findAll<pf::Control>())
    if (c->gameObject().name == "Menu") menu = c;
  ASSERT_TRUE(menu);
  const pf::LayoutFit& f = g->view().options().layout;
  // A 9 to 16 picture fitted to a height of 540 is about 304 wide. Centred in 960 it would begin
  // near 328, so an offset above 400 rules that out.
  ASSERT_GT(f.offsetX, 400) << "the layout stands on the right";
  const pf::Vec2 at = f.toScreen(pf::Vec2{menu->rect.x + menu->rect.w / 2, menu->rect.y + menu->rect.h / 2});
  // SDL gives finger positions as fractions of the window, from 0 to 1, hence the division by its
  // width and height.
  const pf::Vec2 n{at.x / 960, at.y / 540};
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 3;
    e.tfinger.x = n.x;
    e.tfinger.y = n.y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  g->pump();
  // Press and release were pumped together but reach the game in separate frames, so one step
  // would not finish the tap.
  for (int i = 0; i < 5; ++i) g->step();
  EXPECT_TRUE(g->world().findByName("Settings Panel")->activeSelf());
}

TEST_F(WindowFixture, ShareCopiesTheTextAndSaysSoOnScreen) {
  open(testing::levelText(kTwoBlocks));
  tapControl("Menu");
  pf::Control* share = nullptr;
  for (pf::Control* c : game->world().findAll<pf::Control>())
    if (c->gameObject().name == "Share") share = c;
  ASSERT_TRUE(share);
  // Pushed by hand rather than with tapControl, which would settle and so step on until the notice
  // had gone.
  const pf::Vec2 at = normalised({share->rect.x + 20, share->rect.y + 20});
  pushFinger(SDL_FINGERDOWN, at);
  pushFinger(SDL_FINGERUP, at);
  game->pump();
  for (int i = 0; i < 5; ++i) game->step();
  char* clip = SDL_GetClipboardText();
  ASSERT_TRUE(clip);
  EXPECT_EQ(std::string(clip), "Download TOMELI on Play Store: " + storePageAddress());
  // The text belongs to the caller and must be released with SDL_free. It was copied into a string
  // for the comparison before this.
  SDL_free(clip);
  auto noticeShown = [&] {
    game->redraw();
    for (const pf::TextRun& t : game->drawList().texts)
      if (t.text == "Link copied to the clipboard") return true;
    return false;
  };
  EXPECT_TRUE(noticeShown());
  // The picture went with it: the window painted it into the data folder when it opened.
  const auto shared = game->world().recorder().ofKind("share");
  // Exactly one share is recorded, so the single tap was not acted on twice.
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_NE(shared[0].detail.find("| file://" + folder.path() + "/data/StreamingAssets/TOMELI.png"), std::string::npos)
      << shared[0].detail;
  EXPECT_TRUE(std::filesystem::exists(folder.path() + "/data/StreamingAssets/TOMELI.png"));
  // It reads: light letters on its dark pill, painted.
  const pf::TextRun* run = nullptr;
  for (const pf::TextRun& t : game->drawList().texts)
    if (t.source == "Notice") run = &t;
  ASSERT_TRUE(run);
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
  ASSERT_TRUE(game->paintAndRead(argb, w, h));
  int light = 0, dark = 0;
  for (int y = static_cast<int>(run->box.y); y < static_cast<int>(run->box.y + run->box.h); ++y)
    for (int x = static_cast<int>(run->box.x); x < static_cast<int>(run->box.x + run->box.w); ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      // A rough brightness, weighted 3, 6 and 1 for red, green and blue: white gives 255. Values
      // from 50 to 200, such as the soft edges of letters, count as neither light nor dark.
      const int lum = (((p >> 16) & 0xff) * 3 + ((p >> 8) & 0xff) * 6 + (p & 0xff)) / 10;
      light += lum > 200;
      dark += lum < 50;
    }
  EXPECT_GT(light, 150) << "letters";
  // The letters cover less of the box than what surrounds them. More light than dark would mean
  // the pill is missing or pale.
  EXPECT_GT(dark, light) << "around them, the pill";
  EXPECT_TRUE(game->wantsFrames()) << "the notice is on screen until it goes";
  ASSERT_TRUE(settle());
  EXPECT_FALSE(noticeShown());
}

// Uses a small script as the opener, which writes down how many arguments it got and the first of
// them. The addresses carry shell syntax that would create a marker file if a shell ever read
// them.
TEST(DesktopServices, TheOpenerGetsTheAddressAsOneArgumentNeverThroughAShell) {
  TempFolder dir{"tomeli-window"};
  const std::string script = dir.path() + "/opener.sh", out = dir.path() + "/args.txt", marker = dir.path() + "/marker";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  DesktopServices s;
  s.opener = {script};
  std::vector<std::string> warnings;
  s.warn = [&](const std::string& w) { warnings.push_back(w); };
  const std::string url = "https://example.org/a b?x=1;touch " + marker + "&y=$(touch " + marker + ")";
  s.openUrl(url);  // the blank makes it no address: refused
  // Refused before any process is started: no opener runs, and one warning is given.
  EXPECT_EQ(s.runningOpeners(), 0u);
  EXPECT_EQ(warnings.size(), 1u);
  // The same tricks without a blank: %20 takes its place in one spot, and ${IFS}, which a shell
  // would turn into blanks, in the other. So this address is accepted and really reaches the
  // opener.
  const std::string odd = "https://example.org/?x=1;touch%20" + marker + "&y=$(touch${IFS}" + marker + ")`id`";
  s.openUrl(odd);
  // openUrl returns while the opener still runs, and reap() collects it once it has ended. Up to
  // five seconds are allowed, and args.txt is read only afterwards.
  for (int i = 0; i < 500 && s.runningOpeners() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s.reap();
  }
  std::ifstream in(out);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  // A count of 1 shows the address was not split, and the next check that it arrived letter for
  // letter.
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, odd);
  EXPECT_FALSE(std::filesystem::exists(marker));
  s.opener = {dir.path() + "/no-such-opener"};
  s.openUrl("https://example.org/");
  // An opener that can't be started adds the second warning, which must name the package to
  // install.
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings.back().find("xdg-utils"), std::string::npos);
}

// Makes each clip twice and compares the samples, so nothing random may enter the synthesis. The
// set then holds one entry for each different clip, and its size falls short of the number of
// names if two sound alike to the last sample.
TEST(WindowSound, EveryClipIsMadeInCodeTheSameEachTimeAndDistinct) {
  const std::vector<std::string>& names = synthesisedClipNames();
  EXPECT_EQ(names.size(), 15u) << "twelve effects, the intro, the portal loop and the music";
  std::set<std::vector<int16_t>> distinct;
  for (const std::string& n : names) {
    Pcm a = synthesise(n), b = synthesise(n);
    ASSERT_FALSE(a.samples.empty()) << n;
    EXPECT_EQ(a.samples, b.samples) << n;
    distinct.insert(a.samples);
    int peak = 0;
    for (int16_t v : a.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 3000) << n << " is audible";
    // Every clip starts and ends quietly: no click, and the loops join without a seam.
    EXPECT_LT(std::abs(static_cast<int>(a.samples.front()) - static_cast<int>(a.samples.back())), 2000) << n;
  }
  EXPECT_EQ(distinct.size(), names.size());
  EXPECT_GE(synthesise("music").seconds(), 15.0f);
}

TEST(WindowSound, WithoutASoundDeviceTheGameRunsSilentAndSaysSoOnce) {
  // The final 1 overwrites the dummy driver that the fixture's header has set.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string why;
  EXPECT_EQ(MixerAudio::open(why), nullptr);
  EXPECT_FALSE(why.empty());
  TempFolder dir{"tomeli-window"};
  WindowOptions o;
  o.software = o.hidden = true;
  o.dataDir = dir.path();
  std::ostringstream err;
  auto g = WindowGame::open(o, err);
  // Put back before the ASSERT, so a game that fails to open can't leave the false driver to later
  // tests.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(g) << err.str();
  EXPECT_TRUE(g->silent());
  for (int i = 0; i < 300; ++i) g->step();  // the intro's sound plays into the headless backend
  const std::string said = err.str();
  EXPECT_NE(said.find("playing silent"), std::string::npos);
  // The first and the last place the words are found are the same, so they were written exactly
  // once, even after 300 frames.
  EXPECT_EQ(said.find("playing silent"), said.rfind("playing silent"));
  // With a driver that exists, sound opens again: the earlier failure has left nothing behind that
  // blocks it.
  auto audio = MixerAudio::open(why);
  EXPECT_TRUE(audio) << why;
}

// Points the process's stderr at a file while sound is opened and closed, then reads the file
// back. It works on the descriptor itself, since a library in C writes there without passing
// through any C++ stream.
TEST(WindowSound, TheSoundLibrariesSayNothingOfTheirOwnWhenThereIsNoCard) {
  // ALSA, asked for where there is no card, writes its own lines to stderr; they must not show.
  TempFolder dir{"tomeli-window"};
  const std::string file = dir.path() + "/stderr.txt";
  // Sends out what is still buffered while stderr leads to its old place, so that it can't end up
  // in the file.
  std::fflush(stderr);
  // Keeps a second descriptor for the real stderr, the only way back to it after the dup2 below.
  const int saved = ::dup(STDERR_FILENO);
  const int capture = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(capture, 0);
  ::dup2(capture, STDERR_FILENO);
  ::close(capture);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CARD", "tomeli-no-such-card", 1);
  std::string why;
  auto audio = MixerAudio::open(why);
  // Closes the sound while stderr is still captured, so lines written on closing are caught too.
  audio.reset();
  // Shows that stderr works again after the open. If it had been silenced and left so, this line
  // would be missing from the file.
  std::fprintf(stderr, "the game's own line\n");
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("ALSA_CARD");
  std::ifstream in(file);
  std::stringstream said;
  said << in.rdbuf();
  // Equal, not just contained: one extra line from a library makes the test fail.
  EXPECT_EQ(said.str(), "the game's own line\n");
}

}  // namespace
}  // namespace tomeli::window

namespace tomeli::window {
namespace {

// Puts an environment variable back as it was when the test began.
class EnvGuard {
 public:
  // Copies the value, because a later setenv may change the text getenv points to. The name is
  // kept as a bare pointer and must outlive the guard, as the literals used here do.
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) value_ = v;
  }
  // Runs however the test ends, also when an ASSERT returns early.
  ~EnvGuard() {
    if (value_)
      setenv(name_, value_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty means the variable was not set at all, which is not the same as set to an empty text:
  // the first is unset again, the second set again.
  std::optional<std::string> value_;
};

TEST(WindowDisplay, OnlyARealDisplayOrADriverAskedForOpensAWindow) {
  // The guards come before the first unsetenv, so they hold the values the run was started with.
  EnvGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  std::string why;
  EXPECT_FALSE(windowDisplayAvailable(why));
  EXPECT_NE(why.find("DISPLAY"), std::string::npos) << why;
  // A display named but not there: SDL would fall back to drawing into memory.
  setenv("DISPLAY", ":4242", 1);
  EXPECT_FALSE(windowDisplayAvailable(why));
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // DISPLAY still names the display that isn't there, so it is the driver asked for that decides.
  EXPECT_TRUE(windowDisplayAvailable(why)) << why;
}

}  // namespace
}  // namespace tomeli::window
