// The terminal front-end without a terminal: cells and what is written for them, key
// decoding, the layout, the frame pacing, and the whole game driven through the driver
// with the player's intents, read back from the cells it draws.
#include <gtest/gtest.h>

#include <fstream>

#include "play/temp_folder.h"
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "play/session.h"
#include "play/play_layer.h"
#include "play/solver.h"
#include "app/terminal/game_driver.h"
#include "app/terminal/keys.h"
#include "app/terminal/screen.h"
#include "app/terminal/terminal_frontend.h"
#include "app/terminal/view.h"
#include "board/movement.h"
#include "platform/draw_list.h"
#include "progress/data_holder.h"
#include "scenes/level_text.h"
#include "scenes/pack.h"

namespace tomeli::term {
namespace {

namespace fs = std::filesystem;
using K = InputEvent::Kind;

Rgb toRgb(float r, float g, float b) { return term::toRgb(pf::Color{r, g, b, 1}); }

// ---- cells and text ----

TEST(TerminalText, WidthsOfTheLanguagesShown) {
  struct Case {
    const char* text;
    int width;
  } cases[] = {
      {"Settings", 8}, {"Français", 8}, {"Русский", 7},   {"日本語", 6},
      {"한국어", 6},   {"中文", 4},     {"e\xcc\x81", 1},  // e and a combining accent
      {"\xff\xfe", 2}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(textWidth(c.text), c.width) << c.text;
}

TEST(TerminalText, WrapsAtSpacesAndBreaksCjkAnywhere) {
  EXPECT_EQ(wrapText("Swipe to slide every block", 12), (std::vector<std::string>{"Swipe to", "slide every", "block"}));
  EXPECT_EQ(wrapText("one\ntwo", 20), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(wrapText("Unbreakableword", 6), (std::vector<std::string>{"Unbrea", "kablew", "ord"}));
  // Wide characters take two columns each and never split.
  EXPECT_EQ(wrapText("全てのブロック", 5), (std::vector<std::string>{"全て", "のブ", "ロッ", "ク"}));
  for (const std::string& line : wrapText("スワイプで全てのブロックを動かそう", 7)) EXPECT_LE(textWidth(line), 7);
  EXPECT_EQ(fitWidth("Cloud save", 6), "Cloud…");
  EXPECT_EQ(fitWidth("OK", 6), "OK");
}

TEST(TerminalCells, OverwritingHalfAWideCharacterLeavesNoHalf) {
  CellBuffer b(6, 1);
  b.print(0, 0, "日本語", Style{});
  EXPECT_EQ(b.rowText(0), "日本語");
  b.put(1, 0, 'x', Style{});  // the right half of 日
  EXPECT_EQ(b.rowText(0), " x本語");
  b.put(2, 0, 'y', Style{});  // the left half of 本
  EXPECT_EQ(b.rowText(0), " xy 語");
  // A wide character cannot start in the last column.
  b.put(5, 0, U'語', Style{});
  EXPECT_EQ(b.rowText(0), " xy   ");
}

TEST(TerminalScreen, WritesOnlyWhatChanged) {
  Screen s(ColorMode::truecolor);
  s.resize(10, 3);
  s.next().print(0, 0, "hello", Style{});
  const std::string first = s.present();
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << "the first frame clears the screen";
  EXPECT_NE(first.find("hello"), std::string::npos);
  EXPECT_EQ(s.present(), "") << "nothing changed, nothing written";

  s.next().put(4, 2, 'Z', withFg(Style{}, Rgb{1, 2, 3}));
  const std::string one = s.present();
  EXPECT_NE(one.find("\x1b[3;5H"), std::string::npos);
  EXPECT_NE(one.find("38;2;1;2;3"), std::string::npos);
  EXPECT_EQ(one.find("hello"), std::string::npos);
  EXPECT_LT(one.size(), 40u);

  // A wide character that replaces two narrow ones is written once, from its left half.
  s.next().print(2, 1, "語", Style{});
  const std::string wide = s.present();
  EXPECT_NE(wide.find("\x1b[2;3H"), std::string::npos);
  EXPECT_EQ(wide.find("\x1b[2;4H"), std::string::npos);
  EXPECT_NE(wide.find("語"), std::string::npos);

  s.invalidate();
  EXPECT_NE(s.present().find("hello"), std::string::npos) << "a full redraw after ^L or a resize";
}

TEST(TerminalColour, ModeFromTheEnvironment) {
  EXPECT_EQ(colorModeFrom("truecolor", "xterm-256color"), ColorMode::truecolor);
  EXPECT_EQ(colorModeFrom("24bit", "xterm"), ColorMode::truecolor);
  EXPECT_EQ(colorModeFrom(nullptr, "xterm-direct"), ColorMode::truecolor);
  EXPECT_EQ(colorModeFrom(nullptr, "xterm-256color"), ColorMode::palette256);
  EXPECT_EQ(colorModeFrom("", "tmux-256color"), ColorMode::palette256);
  EXPECT_EQ(colorModeFrom(nullptr, nullptr), ColorMode::palette256);
}

TEST(TerminalColour, NearestOfThe256) {
  struct Case {
    Rgb c;
    int index;
  } cases[] = {
      {{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{255, 0, 0}, 196},   {{95, 135, 175}, 67},
      {{128, 128, 128}, 244}, {{8, 8, 8}, 232},       {{230, 57, 70}, 167}, {{43, 45, 66}, 236},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nearest256(c.c), c.index) << int(c.c.r) << "," << int(c.c.g) << "," << int(c.c.b);
  Style s = withBg(withFg(Style{}, Rgb{255, 0, 0}), Rgb{0, 0, 0});
  EXPECT_EQ(sgr(s, ColorMode::palette256), "\x1b[0;38;5;196;48;5;16m");
  EXPECT_EQ(sgr(s, ColorMode::truecolor), "\x1b[0;38;2;255;0;0;48;2;0;0;0m");
}

// ---- keys ----

InputEvent ev(K k, int x = 0, int y = 0) {
  InputEvent e;
  e.kind = k;
  e.x = x;
  e.y = y;
  return e;
}
InputEvent sw(Directions d) {
  InputEvent e;
  e.kind = K::swipe;
  e.dir = d;
  return e;
}

TEST(TerminalKeys, DecodesWhatThePlayerTypes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> events;
  } cases[] = {
      {"arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {sw(Directions::up), sw(Directions::down), sw(Directions::right), sw(Directions::left)}},
      {"application-mode arrows", "\x1bOC", {sw(Directions::right)}},
      {"arrow with a modifier", "\x1b[1;5D", {sw(Directions::left)}},
      {"wasd either case",
       "wAsD",
       {sw(Directions::up), sw(Directions::left), sw(Directions::down), sw(Directions::right)}},
      {"tab, shift-tab", "\t\x1b[Z", {ev(K::focusNext), ev(K::focusPrevious)}},
      {"enter, space", "\r\n ", {ev(K::activate), ev(K::activate), ev(K::activate)}},
      {"q", "q", {ev(K::quit)}},
      {"esc then an arrow", "\x1b\x1b[B", {ev(K::back), sw(Directions::down)}},
      {"mouse press, drag, release",
       "\x1b[<0;12;5M\x1b[<32;13;5M\x1b[<0;14;6m",
       {ev(K::mousePress, 11, 4), ev(K::mouseDrag, 12, 4), ev(K::mouseRelease, 13, 5)}},
      {"wheel and right button ignored", "\x1b[<64;1;1M\x1b[<2;3;3M", {}},
      // Old-form reports carry their three bytes raw: ' ', 'q', 'd' here are not keys.
      {"old-form mouse press and release",
       "\x1b[M qd\x1b[M#qd",
       {ev(K::mousePress, 80, 67), ev(K::mouseRelease, 80, 67)}},
      {"malformed mouse reports ignored", "\x1b[<0;0;5M\x1b[<0;;M\x1b[<0;1;2;3M\x1b[<0;99999999999;1M", {}},
      {"undo, restart, hint", "zZ\x7f\x08rRhH",
       {ev(K::undo), ev(K::undo), ev(K::undo), ev(K::undo), ev(K::restart), ev(K::restart), ev(K::hint), ev(K::hint)}},
      {"other keys and sequences do nothing", "xy1\x1b[15~\x1b[5~", {}},
  };
  for (const Case& c : cases) {
    KeyDecoder k;
    EXPECT_EQ(k.feed(c.bytes), c.events) << c.name;
    EXPECT_FALSE(k.waiting()) << c.name;
  }
}

TEST(TerminalKeys, LoneEscapeWaitsThenIsTheBackKey) {
  KeyDecoder k;
  EXPECT_TRUE(k.feed("\x1b").empty());
  EXPECT_TRUE(k.waiting());
  // The rest of an arrow arriving in a later read still makes the arrow.
  EXPECT_EQ(k.feed("[C"), std::vector<InputEvent>{sw(Directions::right)});
  EXPECT_TRUE(k.feed("\x1b").empty());
  EXPECT_EQ(k.flushEscape(), std::vector<InputEvent>{ev(K::back)});
  EXPECT_FALSE(k.waiting());
  // An unfinished sequence is dropped, not taken for Esc, and an endless one is not kept.
  k.feed("\x1b[12");
  EXPECT_TRUE(k.flushEscape().empty());
  k.feed("\x1b[" + std::string(100, '1'));
  EXPECT_FALSE(k.waiting());
}

// ---- layout and pacing ----

TEST(TerminalLayout, BoardUnderTheScreenBesideItOrAMessage) {
  struct Case {
    int cols, rows, boardCols, boardRows;
    Layout::Mode mode;
  } cases[] = {
      {80, 24, 10, 4, Layout::Mode::overlay},   {80, 24, 40, 13, Layout::Mode::overlay},
      {80, 24, 40, 20, Layout::Mode::tooSmall}, {120, 30, 40, 20, Layout::Mode::beside},
      {40, 13, 10, 4, Layout::Mode::overlay},   {39, 24, 10, 4, Layout::Mode::tooSmall},
      {80, 12, 10, 4, Layout::Mode::tooSmall},
  };
  for (const Case& c : cases) {
    const Layout l = computeLayout(c.cols, c.rows, c.boardCols, c.boardRows);
    EXPECT_EQ(l.mode, c.mode) << c.cols << "x" << c.rows << " board " << c.boardCols << "x" << c.boardRows;
    EXPECT_EQ(l.statusRow, c.rows - 1);
    if (l.mode == Layout::Mode::tooSmall) {
      // What the message asks for is enough.
      EXPECT_EQ(computeLayout(l.needCols, l.needRows, c.boardCols, c.boardRows).mode, Layout::Mode::overlay);
      EXPECT_NE(computeLayout(l.needCols, l.needRows - 1, c.boardCols, c.boardRows).mode, Layout::Mode::overlay);
      continue;
    }
    const CellRect& b = l.board;
    EXPECT_EQ(b.w, c.boardCols);
    EXPECT_EQ(b.h, c.boardRows);
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x + b.w, c.cols);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.y + b.h, c.rows - 1);
    if (l.mode == Layout::Mode::overlay) {
      // Between the top bar and the counter under the board.
      EXPECT_GT(b.y, static_cast<int>(l.rowOf(868)));
      EXPECT_LT(b.y + b.h - 1, static_cast<int>(l.rowOf(pf::kBoardArea.y)));
    } else {
      EXPECT_GE(l.screen.x, b.x + b.w);
    }
  }
}

TEST(TerminalPacing, FixedStepsWhileBusyAndNoWakeupWhileIdle) {
  using namespace std::chrono;
  FramePacer p;
  const auto t0 = FramePacer::Clock::time_point{} + hours(1);
  EXPECT_EQ(p.due(t0, true), 1);
  p.stepped();
  EXPECT_EQ(p.due(t0 + milliseconds(5), true), 0);
  EXPECT_EQ(p.sleep(t0 + milliseconds(5), true), FramePacer::kFrame - milliseconds(5));
  EXPECT_EQ(p.due(t0 + FramePacer::kFrame, true), 1);
  p.stepped();
  // A late wake-up steps the frames it owes, a few at a time.
  EXPECT_EQ(p.due(t0 + FramePacer::kFrame * 2 + milliseconds(40), true), 3);
  // Idle: sleep without end, and no burst of frames afterwards.
  EXPECT_EQ(p.due(t0 + seconds(1), false), 0);
  EXPECT_LT(p.sleep(t0 + seconds(1), false).count(), 0);
  EXPECT_EQ(p.due(t0 + seconds(60), true), 1);
  p.stepped();
  EXPECT_EQ(p.due(t0 + seconds(60) + milliseconds(1), true), 0);
  // Far behind (a stalled terminal): start again from now.
  EXPECT_EQ(p.due(t0 + seconds(61), true), 1);
}

// ---- the whole game through the driver ----

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
    LevelPack pack = loadLevelPack();
    ASSERT_TRUE(pack.errors.empty());
    ASSERT_GE(pack.levels.size(), 3u);
    setup_.levels = pack.levels;
  }
  void TearDown() override { d_.reset(); }

  GameDriver& start(int cols = 80, int rows = 24) {
    d_.reset();
    d_ = std::make_unique<GameDriver>(setup_, dir_);
    buf_.resize(cols, rows);
    settle();
    return *d_;
  }
  // Steps, drawing every frame as the terminal does, until nothing is going on.
  int settle(int maxFrames = 60 * 30) {
    int n = 0;
    d_->draw(buf_);
    while (d_->busy() && n < maxFrames) {
      d_->step();
      d_->draw(buf_);
      ++n;
    }
    EXPECT_FALSE(d_->busy()) << "still busy after " << n << " frames";
    return n;
  }
  std::string screen() {
    d_->draw(buf_);
    return buf_.text();
  }
  bool shows(const std::string& s) { return screen().find(s) != std::string::npos; }
  static int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  void input(const InputEvent& e) {
    d_->draw(buf_);
    d_->handle(e);
    settle();
  }
  // The characters drawn in a button's cells, without the blanks around them.
  std::string caption(const ButtonSpot& s) const {
    std::string out;
    for (int y = s.cells.y; y < s.cells.y + s.cells.h; ++y)
      for (int x = s.cells.x; x < s.cells.x + s.cells.w; ++x) out.append(buf_.at(x, y).text());
    const size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
  }
  std::vector<std::string> tabStops() {
    d_->draw(buf_);
    std::vector<std::string> out;
    for (const ButtonSpot* s : d_->frame().tabStops()) out.push_back(caption(*s));
    return out;
  }
  // Tabs to the button whose caption holds `what` and presses it with Enter.
  void press(const std::string& what) {
    for (int i = 0; i < 20; ++i) {
      d_->handle(ev(K::focusNext));
      d_->draw(buf_);
      for (const ButtonSpot& s : d_->frame().buttons)
        if (s.button == d_->focus() && caption(s).find(what) != std::string::npos) {
          input(ev(K::activate));
          return;
        }
    }
    ADD_FAILURE() << "no button '" << what << "' to tab to on\n" << screen();
  }
  void chooseEnglish() {
    ASSERT_TRUE(shows("Choose your language"));
    press("OK");
    ASSERT_FALSE(shows("Choose your language"));
  }
  // Where the block glyphs are on the board: (column, row) of each; the legend under the
  // board shows one too.
  std::vector<std::pair<int, int>> blockCells() {
    d_->draw(buf_);
    std::vector<std::pair<int, int>> out;
    const CellRect legend = d_->frame().layout.legend;
    for (int y = 0; y < buf_.height(); ++y)
      for (int x = 0; x + 1 < buf_.width(); ++x)
        if (!legend.contains(x, y) && ((buf_.at(x, y).text() == "█" && buf_.at(x + 1, y).text() == "█") ||
                                       (buf_.at(x, y).text() == "<" && buf_.at(x + 1, y).text() == ">")))
          out.push_back({x++, y});
    return out;
  }
  int levelID() const { return DataHolder::instance ? DataHolder::instance->levelID : -1; }

  TempFolder folder_{"tomeli-term"};
  std::string dir_;
  GameSetup setup_;
  std::unique_ptr<GameDriver> d_;
  CellBuffer buf_;
};

TEST_F(DriverTest, FirstStartShowsTheChooserAndTheChosenLanguageStays) {
  start();
  EXPECT_TRUE(shows("Choose your language"));
  EXPECT_TRUE(shows("English"));
  // Back, on, OK: the chooser's three buttons, and nothing under its panel.
  EXPECT_EQ(tabStops().size(), 3u);
  for (int i = 0; i < 5; ++i) press(">");
  EXPECT_TRUE(shows("日本語"));
  press("OK");
  EXPECT_FALSE(shows("Choose your language"));
  EXPECT_TRUE(shows("スワイプで")) << screen();  // the tip, in Japanese, on level 0
  input(ev(K::quit));
  ASSERT_TRUE(d_->quitting());
  d_->finish();

  // The next start remembers the language and shows no chooser.
  start();
  EXPECT_FALSE(shows("Choose your language"));
  EXPECT_TRUE(shows("スワイプで"));
}

// The save folder is a plain file: the confirmed language cannot be saved, and the status
// line says so in the player's language, once, while play goes on.
TEST_F(DriverTest, AFailedSaveShowsOnTheStatusLineInThePlayersLanguage) {
  const std::string good = dir_;
  dir_ += "/plain";
  { std::ofstream(dir_) << "x"; }
  start();
  for (int i = 0; i < 2; ++i) press(">");
  press("OK");  // German
  EXPECT_TRUE(shows("Der Fortschritt konnte nicht gespeichert werden")) << screen();
  // Gone after a while of play, and not told again by the next failed save.
  for (int i = 0; i < 60 * 8; ++i) d_->step();
  EXPECT_FALSE(shows("Der Fortschritt"));
  DataHolder::instance->saveData();
  d_->step();
  EXPECT_FALSE(shows("Der Fortschritt"));
  EXPECT_FALSE(DataHolder::instance->lastSaveOk());
  dir_ = good;
}

TEST_F(DriverTest, EveryLevelClearsByItsParSolutionOnTheArrowKeys) {
  // Solved before the game starts: a solver's game on this thread would take the state's
  // single instance.
  std::vector<std::string> solutions;
  for (const LevelDesc& level : setup_.levels) {
    const SolveResult r = solveLevel(level);
    ASSERT_EQ(r.outcome, SolveResult::Outcome::solved) << level.title;
    solutions.push_back(r.solution);
  }
  start();
  chooseEnglish();
  for (size_t i = 0; i < setup_.levels.size(); ++i) {
    ASSERT_EQ(levelID(), static_cast<int>(i));
    EXPECT_TRUE(shows(setup_.levels[i].title));
    EXPECT_EQ(shows("Swipe to slide every block"), i == 0) << "the tip is on level 0 only";
    for (char c : solutions[i]) {
      Directions dir;
      ASSERT_TRUE(swipeFromChar(c, dir));
      input(sw(dir));
    }
    // The clear, the fade and the next level all ran within the settle.
    EXPECT_EQ(levelID(), static_cast<int>((i + 1) % setup_.levels.size())) << setup_.levels[i].title;
    // After a rating level the prompt holds the board until it is closed (the back key).
    if (DataHolder::instance->ratingBrake) {
      EXPECT_TRUE(shows("Enjoying TOMELI?")) << screen();
      input(ev(InputEvent::Kind::back));
      EXPECT_FALSE(DataHolder::instance->ratingBrake);
    }
  }
}

TEST_F(DriverTest, BlocksSlideAtTheirSpeedShakeWhenBlockedAndCelebrate) {
  start(40, 14);  // the board at its smallest: two characters a cell
  chooseEnglish();
  const auto rest = blockCells();
  ASSERT_EQ(rest.size(), 1u);

  // Left is blocked (an obstacle is next to the block): it shakes where it stands.
  d_->handle(sw(Directions::left));
  bool jolted = false;
  for (int f = 0; f < 40; ++f) {
    d_->step();
    const auto now = blockCells();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].second, rest[0].second);
    EXPECT_LE(std::abs(now[0].first - rest[0].first), 1);
    jolted = jolted || now[0].first != rest[0].first;
  }
  EXPECT_TRUE(jolted);
  settle();
  EXPECT_EQ(blockCells(), rest);

  // Right: two cells at 20 a second, so about six frames, through the half-way characters.
  d_->handle(sw(Directions::right));
  std::vector<int> cols;
  for (int f = 0; f < 12; ++f) {
    d_->step();
    cols.push_back(blockCells().at(0).first);
  }
  EXPECT_EQ(cols.back(), rest[0].first + 4);
  for (size_t i = 1; i < cols.size(); ++i) EXPECT_GE(cols[i], cols[i - 1]);
  const int between = static_cast<int>(
      std::count_if(cols.begin(), cols.end(), [&](int c) { return c > rest[0].first && c < rest[0].first + 4; }));
  EXPECT_GE(between, 2) << "the slide is drawn on its way, not just at its ends";
  settle();

  // Up onto the target: the charge marker, the celebration brightens the block, then the
  // fade takes it into the board's base colour before the next level comes.
  d_->handle(sw(Directions::up));
  const Rgb base = toRgb(setup_.levels[0].base.r, setup_.levels[0].base.g, setup_.levels[0].base.b);
  Rgb first{};
  bool brighter = false, charged = false, faded = false;
  for (int f = 0; f < 60 * 4 && levelID() == 0; ++f) {
    d_->step();
    const auto cells = blockCells();
    if (cells.empty()) continue;
    const Cell& c = buf_.at(cells[0].first, cells[0].second);
    if (c.text() != "<") continue;
    if (!charged) first = c.style.bg;
    charged = true;
    brighter = brighter || luminance(c.style.bg) > luminance(first) + 0.05f;
    const auto near = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= 6; };
    faded = faded || (near(c.style.bg.r, base.r) && near(c.style.bg.g, base.g) && near(c.style.bg.b, base.b));
  }
  EXPECT_TRUE(charged);
  EXPECT_TRUE(brighter);
  EXPECT_TRUE(faded);
  EXPECT_EQ(levelID(), 1);
}

TEST_F(DriverTest, SettingsTogglesShowTheirStateAndFlipIt) {
  start();
  chooseEnglish();
  press("≡");
  EXPECT_TRUE(shows("[x] Music"));
  EXPECT_TRUE(shows("[x] Sound"));
  EXPECT_TRUE(shows("[x] Cloud save"));
  // The haptics toggle shows off and cannot be pressed.
  EXPECT_TRUE(shows("[ ] Vibration"));
  for (const std::string& s : tabStops()) EXPECT_EQ(s.find("Vibration"), std::string::npos);

  press("Sound");
  EXPECT_TRUE(shows("[ ] Sound"));
  EXPECT_TRUE(DataHolder::instance->soundOff);
  press("Sound");
  EXPECT_TRUE(shows("[x] Sound"));
  press("Music");
  EXPECT_TRUE(shows("[ ] Music"));
  EXPECT_TRUE(DataHolder::instance->musicOff);

  press("Credits");
  EXPECT_TRUE(shows("A puzzle by Pavroth"));
  press("Back");
  EXPECT_FALSE(shows("A puzzle by Pavroth"));
  EXPECT_TRUE(shows("Swipe to slide every block"));
}

TEST_F(DriverTest, LevelButtonsFollowTheirInteractableState) {
  start();
  chooseEnglish();
  // Level 0, nothing cleared: of the top bar only the menu button can be pressed; the bar
  // under the board is always there.
  auto with = [](std::vector<std::string> top) {
    for (const char* b : {"undo", "restart", "hint", "levels"}) top.push_back(b);
    return top;
  };
  EXPECT_EQ(tabStops(), with({"≡"}));
  input(sw(Directions::right));
  input(sw(Directions::up));
  ASSERT_EQ(levelID(), 1);
  EXPECT_EQ(tabStops(), with({"<", "≡"}));
  press("<");
  EXPECT_EQ(levelID(), 0);
  EXPECT_EQ(tabStops(), with({"≡", ">"}));
  press(">");
  EXPECT_EQ(levelID(), 1);
}

TEST_F(DriverTest, MouseClicksPressButtonsAndDragsSwipe) {
  start(40, 14);  // the board at its smallest: two characters a cell
  chooseEnglish();
  const auto rest = blockCells();
  ASSERT_EQ(rest.size(), 1u);
  // A drag on the board, four characters (two cells) to the right.
  const int x = d_->frame().layout.board.x + d_->frame().layout.board.w / 2, y = rest[0].second;
  input(ev(K::mousePress, x, y));
  input(ev(K::mouseDrag, x + 2, y));
  input(ev(K::mouseRelease, x + 4, y));
  EXPECT_EQ(blockCells().at(0).first, rest[0].first + 4);

  // A click on the menu button opens the settings; a press that leaves the button does not.
  d_->draw(buf_);
  const ButtonSpot* menu = nullptr;
  for (const ButtonSpot& s : d_->frame().buttons)
    if (caption(s).find("≡") != std::string::npos) menu = &s;
  ASSERT_NE(menu, nullptr);
  const int mx = menu->cells.x + menu->cells.w / 2, my = menu->cells.y;
  input(ev(K::mousePress, mx, my));
  input(ev(K::mouseRelease, mx + 30, my + 10));
  EXPECT_FALSE(shows("[x] Music"));
  input(ev(K::mousePress, mx, my));
  input(ev(K::mouseRelease, mx, my));
  EXPECT_TRUE(shows("[x] Music"));
  // A swipe while the panel covers the board moves nothing.
  const pf::Vec3 before = d_->world().findOne<Movement>()->transform().position();
  input(sw(Directions::up));
  EXPECT_TRUE(pf::samePosition(d_->world().findOne<Movement>()->transform().position(), before));
}

TEST_F(DriverTest, BackKeyClosesTheRatingPromptAndOtherwiseQuits) {
  setup_.rate1 = 0;
  start();
  chooseEnglish();
  input(sw(Directions::right));
  input(sw(Directions::up));
  EXPECT_TRUE(shows("Enjoying TOMELI?")) << screen();
  EXPECT_TRUE(DataHolder::instance->ratingBrake);
  input(ev(K::back));
  EXPECT_FALSE(shows("Enjoying TOMELI?"));
  EXPECT_FALSE(d_->quitting());
  input(ev(K::back));
  EXPECT_TRUE(d_->quitting());
}

TEST_F(DriverTest, NothingToStepAtRestUntilInput) {
  start();
  chooseEnglish();
  EXPECT_FALSE(d_->busy());
  const auto frames = d_->framesStepped();
  d_->handle(sw(Directions::right));
  EXPECT_TRUE(d_->busy());
  const int n = settle();
  EXPECT_GT(n, 5);
  EXPECT_LT(n, 120) << "a two-cell slide settles in well under two seconds";
  EXPECT_EQ(d_->framesStepped(), frames + static_cast<unsigned long long>(n));
}

TEST_F(DriverTest, TheBoardGrowsWhereTheTerminalHasRoomAndStillPlays) {
  // The first level is 5 x 4 cells and a row of tutorial hands: 10 x 5 characters at its smallest.
  struct Case {
    int cols, rows, scale;
  } cases[] = {{40, 14, 1}, {80, 24, 2}, {100, 40, 3}};
  for (const Case& c : cases) {
    start(c.cols, c.rows);
    if (shows("Choose your language")) chooseEnglish();
    const Layout& l = d_->frame().layout;
    EXPECT_EQ(l.board.w, 10 * c.scale) << c.cols << "x" << c.rows;
    EXPECT_EQ(l.board.h, 5 * c.scale) << c.cols << "x" << c.rows;
    EXPECT_TRUE(shows(std::string(static_cast<size_t>(2 * c.scale - 1), '=') + ">")) << "the hand, as wide as a cell";
    // The block fills its whole cell, and the right arrow takes it two cells on.
    const auto before = blockCells();
    EXPECT_EQ(static_cast<int>(before.size()), c.scale * c.scale) << c.cols << "x" << c.rows;
    ASSERT_FALSE(before.empty());
    input(sw(Directions::right));
    settle();
    const auto after = blockCells();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].first - before[0].first, 4 * c.scale) << c.cols << "x" << c.rows;
  }
}

TEST_F(DriverTest, TallBoardStandsBesideTheScreenAndPlaysThere) {
  std::string grid = "####\n#r.#\n";
  for (int i = 0; i < 16; ++i) grid += "#..#\n";
  grid += "#.R#\n####\n";
  ParseResult tall = parseLevel(
      "title: Tall\npar: 2\nbase: #202020\nconnector: #808080\ncolor r: #ff0000\ngrid:\n" + grid, "tall.lvl");
  ASSERT_TRUE(tall.level);
  setup_.levels = {*tall.level};
  start();
  chooseEnglish();
  const Layout& l = d_->frame().layout;
  ASSERT_EQ(l.mode, Layout::Mode::beside);
  EXPECT_TRUE(shows("Swipe to slide every block"));
  // A click on the board's top row lands on the board, not on the menu button above it.
  input(ev(K::mousePress, l.board.x + l.board.w / 2, l.board.y));
  input(ev(K::mouseRelease, l.board.x + l.board.w / 2, l.board.y));
  EXPECT_FALSE(shows("[x] Music"));
  // A drag down the board, then the right arrow, clear it.
  const auto rest = blockCells();
  ASSERT_EQ(rest.size(), 1u);
  input(ev(K::mousePress, rest[0].first, rest[0].second));
  input(ev(K::mouseRelease, rest[0].first, rest[0].second + 3));
  EXPECT_EQ(blockCells().at(0).second, rest[0].second + 17);
  input(sw(Directions::right));
  EXPECT_EQ(d_->world().recorder().ofKind("analytics").size(), 1u) << "the level was cleared";
}

TEST_F(DriverTest, EverySettingsButtonHasARowOfItsOwnOnTheSmallestTerminal) {
  start(kMinScreenCols, kMinScreenRows + 1);
  chooseEnglish();
  press("≡");
  const auto stops = d_->frame().tabStops();
  ASSERT_GE(stops.size(), 6u);
  for (size_t i = 0; i < stops.size(); ++i)
    for (size_t j = i + 1; j < stops.size(); ++j) {
      const CellRect& a = stops[i]->cells;
      const CellRect& b = stops[j]->cells;
      const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
      EXPECT_FALSE(overlap) << caption(*stops[i]) << " / " << caption(*stops[j]);
    }
  // Too small: a message says what is needed, and q still quits.
  buf_.resize(30, 10);
  EXPECT_TRUE(shows("too small"));
  input(ev(K::quit));
  EXPECT_TRUE(d_->quitting());
}

TEST_F(DriverTest, UndoRestartAndHintKeysReachThePlayLayer) {
  start();
  chooseEnglish();
  const auto rest = blockCells();
  input(sw(Directions::right));
  ASSERT_NE(blockCells(), rest);
  input(ev(K::undo));
  EXPECT_EQ(blockCells(), rest);
  input(sw(Directions::right));
  input(ev(K::restart));
  EXPECT_EQ(blockCells(), rest);
  // The hint is found on its own thread; the driver stays busy until it shows (frames cost
  // nothing here, so the wait is for the thread, in real time).
  d_->handle(ev(K::hint));
  PlayLayer& play = *d_->world().findOne<PlayLayer>();
  Directions d;
  for (int i = 0; i < 10000 && !play.hintShown(d); ++i) {
    EXPECT_TRUE(d_->busy());
    d_->step();
    if (!play.hintShown(d)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(play.hintShown(d)) << play.lastAction();
  EXPECT_EQ(d, Directions::right);
  // The status line names the level and the counter under the board counts: each once.
  const std::string s = screen();
  const std::string heading = "Level 1/" + std::to_string(loadLevelPack().levels.size());
  for (const std::string& once : {heading, std::string("First steps"), std::string("0 / par 2")})
    EXPECT_EQ(occurrences(s, once), 1) << once << "\n" << s;
}

TEST_F(DriverTest, TheLegendUnderTheBoardNamesItsPiecesWhereThereIsRoom) {
  ParseResult every = parseLevel(
      "title: Every piece\npar: 1\nbase: #202020\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\n"
      "legend:\n  1 = rotator cw\n  2 = arm 1\n  3 = door a\n  4 = changer r\n  5 = path b\n"
      "  6 = obstacle drop 4 -> 5\n  7 = cube\n"
      "grid:\n6######\n#r.3.b#\n#.21.4#\n#B53.R#\n#7....#\n#######\n",
      "every.lvl");
  ASSERT_TRUE(every.level) << every.errors.front().text();
  setup_.levels = {*every.level};
  const char* names[] = {"██ block", "[] target", "▓▓ obstacle", "== colour path", "() door",
                         "@@ rotator", "++ arm",  "{} changer", "o drop",         "▒▒ cube"};
  start(80, 24);
  chooseEnglish();
  const Layout& l = d_->frame().layout;
  const std::string s = screen();
  for (const char* name : names) EXPECT_EQ(occurrences(s, name), 1) << name << "\n" << s;
  // Below the board, clear of it and of the status line.
  EXPECT_GE(l.legend.y, l.board.y + l.board.h);
  EXPECT_LT(l.legend.y + l.legend.h, l.statusRow + 1);
  // A terminal with no row to spare under the board shows none.
  start(40, 14);
  ASSERT_EQ(d_->frame().layout.mode, Layout::Mode::overlay);
  EXPECT_EQ(occurrences(screen(), "() door"), 0) << screen();
}

}  // namespace
}  // namespace tomeli::term
