// How the board reads on screen: every piece drawn in every frame, whatever the board effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/game_run.h"
#include "play/play_layer.h"
#include "progress/level_loader.h"
#include "play/session.h"
#include "play/temp_folder.h"
#include "app/window/game_view.h"
#include "app/window/game_picture.h"
#include "app/window/screenshot.h"
#include "platform/draw_shapes.h"
#include "scenes/labels.h"
#include "scenes/pack.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "window_fixture.h"

namespace tomeli::window {
namespace {

uint32_t pixelAt(const Shot& s, pf::Vec2 p) {
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  return s.argb[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
}

uint32_t argbOf(pf::Rgba8 c) { return 0xff000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b}; }

pf::Vec2 onScreen(const Shot& s, pf::Vec3 world) {
  pf::Vec3 p;
  EXPECT_TRUE(s.view.camera.project(world, p));
  return {p.x, p.y};
}

// The blocks slide along the back row; the targets lie in front, where nothing covers them.
const char* kTargetsInFront =
    "#######\n"
    "#r...b#\n"
    "#.....#\n"
    "#.R.B.#\n"
    "#######\n";

TEST(BoardLook, EveryTargetShowsInEveryFrameOfASwipeInBothEffectStyles) {
  const uint32_t red = argbOf(pf::toRgba8(pf::shade({1.0f, 32 / 255.0f, 32 / 255.0f, 1}, pf::kUpNormal)));
  const uint32_t blue = argbOf(pf::toRgba8(pf::shade({32 / 255.0f, 64 / 255.0f, 1.0f, 1}, pf::kUpNormal)));
  const uint32_t floor = argbOf(pf::toRgba8(pf::shade({0x30 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1}, pf::kUpNormal)));
  for (const char* style : {"slide", "scale"}) {
    const LevelDesc level = testing::parsed("style: " + std::string(style) + "\n" + testing::levelText(kTargetsInFront));
    // Moments of the slide punch (0.3 s) and of the scale punch (0.8 s), and after both.
    for (double t : {0.0, 0.05, 0.1, 0.17, 0.27, 0.35, 0.42, 0.5, 0.59, 0.65, 0.7, 0.78, 0.9}) {
      ShotRequest r;
      r.levels = {level};
      r.actions = {{ShotAction::Kind::swipes, "R", 0}, {ShotAction::Kind::wait, {}, t}};
      Shot shot;
      std::string error;
      ASSERT_TRUE(takeScreenshot(r, shot, error)) << error;
      for (auto [col, colour] : {std::pair{2, red}, {4, blue}}) {
        const BoardXZ b = boardXZ(col, 3, level.rows);
        const float x = static_cast<float>(b.x), z = static_cast<float>(b.z);
        // The target's frame on three sides (the wall in front hides the fourth), and its mark.
        for (pf::Vec3 p : {pf::Vec3{x - 0.335f, -0.49f, z}, {x + 0.335f, -0.49f, z}, {x, -0.49f, z + 0.335f},
                           {x, -0.49f, z}})
          EXPECT_EQ(pixelAt(shot, onScreen(shot, p)), colour) << style << " at " << t << " s, column " << col;
      }
      // The floor stays against the walls at both ends of the board.
      for (int col : {1, 5}) {
        const BoardXZ b = boardXZ(col, 2, level.rows);
        const float edge = static_cast<float>(b.x) + (col == 1 ? -0.3f : 0.3f);
        EXPECT_EQ(pixelAt(shot, onScreen(shot, {edge, -0.5f, static_cast<float>(b.z)})), floor)
            << style << " at " << t << " s, floor by the wall at column " << col;
      }
    }
  }
}

// The highest point of a mesh's shape, and how far it reaches along +x, in its own space.
float topOf(const pf::Shape& s) {
  float y = -1e9f;
  for (const pf::ShapePart& p : s.parts)
    for (const pf::Face& f : p.faces) y = std::max({y, f.a.y, f.b.y, f.c.y});
  return y;
}
float reachOf(const pf::Shape& s) {
  float x = -1e9f;
  for (const pf::ShapePart& p : s.parts)
    for (const pf::Face& f : p.faces) x = std::max({x, f.a.x, f.b.x, f.c.x});
  return x;
}

TEST(BoardLook, EachKindOfPieceHasALookOfItsOwn) {
  // A colour path is a low gate over a striped strip, never a block-high shape beside a block.
  const pf::Shape& path = pf::meshShape("path");
  EXPECT_LT(topOf(path), -0.1f) << "a block's top is at +0.45";
  int stripes = 0;
  for (const pf::ShapePart& p : path.parts) stripes += p.floor && !p.solid;
  EXPECT_GE(stripes, 3);
  // An arm reaches out of its cell towards its hub; the hub's spokes reach out to meet it.
  EXPECT_GT(reachOf(pf::meshShape("arm")), 0.5f);
  // A changer stands up from the floor; a door and a target lie on it.
  EXPECT_GT(topOf(pf::meshShape("changer")), 0.1f);
  EXPECT_LT(topOf(pf::meshShape("door")), 0.01f);
  // No two kinds share a shape.
  const char* kinds[] = {"cube", "quad", "path", "path-rim", "target", "dot", "door", "rotator", "arm", "changer", "drop"};
  for (const char* a : kinds)
    for (const char* b : kinds)
      if (std::string(a) < b) {
        EXPECT_NE(&pf::meshShape(a), &pf::meshShape(b)) << a << " " << b;
      }
}

TEST(BoardLook, TheTwoDoorsOfAPairShareAColourAndTwoPairsDiffer) {
  ParseResult r = parseLevel(
      "title: Doors\npar: 1\nbase: #202020\nconnector: #808080\ncolor r: #ff0000\n"
      "legend:\n  1 = door a\n  2 = door b\ngrid:\n#######\n#1r.2.#\n#1...2#\n#R....#\n#######\n",
      "doors.lvl");
  ASSERT_TRUE(r.level);
  Session s({*r.level});
  s.step();
  std::map<std::string, std::set<uint32_t>> colours;  // door name to the colours its doors show
  for (pf::MeshRenderer* m : s.world().findAll<pf::MeshRenderer>()) {
    if (m->mesh != "door") continue;
    const pf::Rgba8 c = pf::toRgba8(m->drawColor());
    colours[m->transform().parent()->gameObject().name].insert(argbOf(c));
  }
  ASSERT_EQ(colours.size(), 2u);
  ASSERT_EQ(colours["Door a"].size(), 1u);
  ASSERT_EQ(colours["Door b"].size(), 1u);
  EXPECT_NE(*colours["Door a"].begin(), *colours["Door b"].begin());
}

TEST(BoardLook, TheLevelInViewIsNamedInThePlayersLanguage) {
  const std::string of = std::to_string(loadLevelPack().levels.size());
  struct Case {
    int level, language;
    std::string heading;
  } cases[] = {{0, 0, "Level 1/" + of + "  First steps"},
               {3, 5, label("level").of(5) + " 4/" + of + "  " + levelTitle(loadLevelPack().levels[3], 5)}};
  for (const Case& c : cases) {
    ShotRequest r;
    r.level = c.level;
    r.language = c.language;
    Shot shot;
    std::string error;
    ASSERT_TRUE(takeScreenshot(r, shot, error)) << error;
    std::string shown;
    for (const pf::TextRun& t : shot.list.texts)
      if (t.source == "Level Heading") shown = t.text;
    EXPECT_EQ(shown, c.heading);
    // Named once: the counter under the board says only the swipes against par.
    const std::string title = levelTitle(loadLevelPack().levels[static_cast<size_t>(c.level)], c.language);
    for (const pf::TextRun& t : shot.list.texts)
      if (t.source != "Level Heading") {
        EXPECT_EQ(t.text.find(title), std::string::npos) << t.source << ": " << t.text;
      }
    // Not under the settings: the panel covers the board and its heading.
    r.actions = {{ShotAction::Kind::tap, "Menu", 0}};
    ASSERT_TRUE(takeScreenshot(r, shot, error)) << error;
    for (const pf::TextRun& t : shot.list.texts) EXPECT_NE(t.source, "Level Heading");
  }
}

TEST(BoardLook, TheChoosersHeadingSpeaksTheLanguageInView) {
  GameSetup setup;
  setup.levels = loadLevelPack().levels;
  const TempFolder dir("tomeli-look");
  GameRun run(setup, dir.path(), nullptr);
  run.wait(6);
  auto shown = [&](const std::string& name) {
    for (pf::Text* t : run.world().findAll<pf::Text>())
      if (t->gameObject().name == name) return t->text;
    return std::string();
  };
  EXPECT_EQ(shown("Language Title"), label("choose_language").of(0));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(run.tap("Language Next"));
  EXPECT_EQ(shown("Language Title"), label("choose_language").of(5));
  EXPECT_EQ(shown("Language OK Label"), label("ok").of(5));
  ASSERT_TRUE(run.tap("Language Back"));
  EXPECT_EQ(shown("Language Title"), label("choose_language").of(4));
}

// Where a part of the picture lies on screen.
struct Extent {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void add(float x, float y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool empty() const { return x1 < x0; }
  bool inside(const pf::ScreenRect& r) const { return x0 >= r.x && x1 <= r.x + r.w && y0 >= r.y && y1 <= r.y + r.h; }
  // Inside and clear of its edges: what reaches the edge of the screen is cut there.
  bool clearInside(const pf::ScreenRect& r) const { return x0 > r.x && x1 < r.x + r.w && y0 > r.y && y1 < r.y + r.h; }
  bool meets(const pf::ScreenRect& r) const { return !empty() && x0 < r.x + r.w && r.x < x1 && y0 < r.y + r.h && r.y < y1; }
};

bool meets(const pf::ScreenRect& a, const pf::ScreenRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool under(const pf::Transform* t, const pf::GameObject& root) {
  while (t && &t->gameObject() != &root) t = t->parent();
  return t != nullptr;
}

// The pixels that what stands under `root` paints: the world drawn as the window draws it,
// user interface left out, once as it is and once with those renderers off.
std::vector<bool> paintedBy(pf::World& world, const pf::DrawOptions& view, const pf::GameObject& root) {
  pf::DrawOptions o = view;
  o.ui = false;
  Shot with, without;
  with.width = without.width = static_cast<int>(o.screenW);
  with.height = without.height = static_cast<int>(o.screenH);
  std::string error;
  pf::buildDrawList(world, o, with.list);
  EXPECT_TRUE(paintList(0, with, error)) << error;
  std::vector<pf::Component*> off;
  auto switchOff = [&](auto* c) {
    if (c->enabled() && under(&c->transform(), root)) off.push_back(c);
  };
  for (auto* c : world.findAll<pf::MeshRenderer>()) switchOff(c);
  for (auto* c : world.findAll<pf::SpriteRenderer>()) switchOff(c);
  for (auto* c : world.findAll<pf::TextMesh>()) switchOff(c);
  for (pf::Component* c : off) c->setEnabled(false);
  pf::buildDrawList(world, o, without.list);
  EXPECT_TRUE(paintList(0, without, error)) << error;
  for (pf::Component* c : off) c->setEnabled(true);
  std::vector<bool> painted(with.argb.size());
  for (size_t i = 0; i < painted.size(); ++i) painted[i] = with.argb[i] != without.argb[i];
  return painted;
}

Extent extentOf(const std::vector<bool>& painted, int width) {
  Extent e;
  for (size_t i = 0; i < painted.size(); ++i)
    if (painted[i]) {
      // The pixel's square.
      const float x = static_cast<float>(i % static_cast<size_t>(width)), y = static_cast<float>(i / static_cast<size_t>(width));
      e.add(x, y);
      e.add(x + 1, y + 1);
    }
  return e;
}

// The game on one level, the language chosen; with `hint`, a hint's hand shows.
std::unique_ptr<GameRun> gameOn(const LevelDesc& level, const std::string& dir, bool hint) {
  GameSetup setup;
  setup.levels = {level};
  PlayOptions now;
  now.hints = HintSearch::Mode::now;  // found in the frame that asks
  auto run = std::make_unique<GameRun>(setup, dir, nullptr, now);
  run->wait(6);
  EXPECT_TRUE(run->tap("Language OK"));
  Directions shown;
  if (hint) {
    EXPECT_TRUE(run->play("hint"));
    EXPECT_TRUE(run->world().findOne<PlayLayer>()->hintShown(shown)) << run->world().findOne<PlayLayer>()->lastAction();
  }
  return run;
}

// The game screen's parts each keep to their own place: the board (with the tutorial hands
// and a hint's hand in front of it) whole in its area, the heading, the buttons above and in
// the bar, the counter, the tip and the hint's message, and the decorations in their band.
TEST(BoardLook, NothingOnTheGameScreenOverlapsInPortraitOrLandscape) {
  const LevelPack pack = loadLevelPack();
  size_t largest = 0, downHint = pack.levels.size();
  for (size_t i = 0; i < pack.levels.size(); ++i) {
    if (pack.levels[i].cols * pack.levels[i].rows > pack.levels[largest].cols * pack.levels[largest].rows) largest = i;
    if (pack.levels[i].file == "levels/round-trip.lvl") downHint = i;  // tall, and its hint is down
  }
  ASSERT_LT(downHint, pack.levels.size());
  struct Moment {
    size_t level;
    bool hint;
  } moments[] = {{0, false}, {largest, true}, {downHint, true}, {pack.levels.size() - 1, true}};
  for (const Moment& m : moments) {
    const TempFolder dir("tomeli-look");
    const std::unique_ptr<GameRun> game = gameOn(pack.levels[m.level], dir.path(), m.hint);
    GameRun& run = *game;
    Directions shown = Directions::right;
    run.world().findOne<PlayLayer>()->hintShown(shown);
    LevelLoader* loader = run.world().findOne<LevelLoader>();
    ASSERT_TRUE(loader && loader->currentLevel);
    for (int frame = 0; frame < 2; ++frame, run.wait(1.3))
      for (auto [w, h] : {std::pair{540, 960}, {960, 540}}) {
        const std::string what = "level " + std::to_string(m.level + 1) +
                                 (m.hint ? std::string(" with the hint ") + swipeChar(shown) : "") + " at " +
                                 std::to_string(w) + "x" + std::to_string(h);
        GameView view;
        view.levels(&run.setup().levels);
        pf::DrawList list;
        view.build(run.world(), w, h, list);
        const pf::DrawOptions& o = view.options();
        ASSERT_TRUE(o.bandRoot);
        // The controls and texts of the screen, where the layout puts them.
        std::vector<std::pair<std::string, pf::ScreenRect>> ui;
        for (pf::Button* b : run.world().findAll<pf::Button>())
          if (b->isActiveAndEnabled()) ui.push_back({b->gameObject().name, o.layout.toScreen(b->rect)});
        EXPECT_EQ(ui.size(), 7u) << what << ": the three at the top and the four of the bar";
        for (const char* name : {"Counter", "Hint Message", "Tip"}) {
          const pf::GameObject* t = run.world().findByName(name);
          ASSERT_TRUE(t) << name;
          if (t->activeInHierarchy()) ui.push_back({name, o.layout.toScreen(t->getComponent<pf::Text>()->rect)});
        }
        ui.push_back({"Level Heading", o.layout.toScreen(pf::kHeadingArea)});
        for (size_t i = 0; i < ui.size(); ++i)
          for (size_t j = i + 1; j < ui.size(); ++j)
            EXPECT_FALSE(meets(ui[i].second, ui[j].second)) << what << ": " << ui[i].first << " / " << ui[j].first;

        // The board and its hands, whole inside the board's area and clear of every control and text.
        const Extent board = extentOf(paintedBy(run.world(), o, *loader->currentLevel), w);
        ASSERT_FALSE(board.empty()) << what;
        EXPECT_TRUE(board.clearInside(GameView::boardArea(o.layout, o.screenW, o.screenH)))
            << what << ": board " << board.x0 << "," << board.y0 << " to " << board.x1 << "," << board.y1;
        for (const auto& [name, r] : ui) EXPECT_FALSE(board.meets(r)) << what << ": the board meets " << name;

        // The decorations, every pixel and every piece's box, however it has turned, in their band.
        const pf::ScreenRect band = o.layout.toScreen(pf::kDecorationBand);
        const std::vector<bool> deco = paintedBy(run.world(), o, *o.bandRoot);
        const Extent painted = extentOf(deco, w);
        EXPECT_FALSE(painted.empty()) << what;
        EXPECT_TRUE(painted.inside(band)) << what << ": " << painted.y0 << " to " << painted.y1;
        Extent boxes;
        int pieces = 0;
        for (pf::MeshRenderer* mesh : run.world().findAll<pf::MeshRenderer>()) {
          if (!under(&mesh->transform(), *o.bandRoot)) continue;
          ++pieces;
          for (int c = 0; c < 8; ++c) {
            const pf::Vec3 corner = mesh->transform().transformPoint(
                {c & 1 ? 0.45f : -0.45f, c & 2 ? 0.45f : -0.45f, c & 4 ? 0.45f : -0.45f});
            pf::Vec3 p;
            ASSERT_TRUE(o.bandCamera.project(corner, p));
            boxes.add(p.x, p.y);
          }
        }
        EXPECT_EQ(pieces, 5) << what;
        EXPECT_TRUE(boxes.inside(band)) << what;
        for (const auto& [name, r] : ui) {
          EXPECT_FALSE(painted.meets(r)) << what << ": a decoration on " << name;
          EXPECT_FALSE(boxes.meets(r)) << what << ": a decoration's box on " << name;
        }
        const pf::ScreenRect boardBox{board.x0, board.y0, board.x1 - board.x0, board.y1 - board.y0};
        EXPECT_FALSE(painted.meets(boardBox)) << what << ": a decoration on the board";
        EXPECT_FALSE(boxes.meets(boardBox)) << what << ": a decoration's box on the board";
      }
  }
}

TEST(BoardLook, TheBoardFillsTheWidthInPortraitAndTheHeightInLandscape) {
  // With a hint's hand in the row in front of the board, which the view keeps for it.
  const TempFolder dir("tomeli-look");
  // A board wider than it is tall (the rotators' first level, 7 by 6).
  const LevelPack pack = loadLevelPack();
  const auto wide = std::find_if(pack.levels.begin(), pack.levels.end(),
                                 [](const LevelDesc& l) { return l.file.ends_with("/hinge.lvl"); });
  ASSERT_NE(wide, pack.levels.end());
  const std::unique_ptr<GameRun> run = gameOn(*wide, dir.path(), true);
  const pf::GameObject& level = *run->world().findOne<LevelLoader>()->currentLevel;
  struct Case {
    int w, h;
    bool landscape;
  } cases[] = {{540, 960, false}, {1080, 1920, false}, {960, 540, true}, {1920, 1080, true}};
  for (const Case& c : cases) {
    GameView view;
    pf::DrawList list;
    view.build(run->world(), c.w, c.h, list);
    const Extent board = extentOf(paintedBy(run->world(), view.options(), level), c.w);
    if (c.landscape) {
      EXPECT_GT(board.y1 - board.y0, 0.85f * static_cast<float>(c.h)) << c.w << "x" << c.h;
      // The buttons and texts stand to its right.
      EXPECT_LT(board.x1, view.options().layout.offsetX) << c.w << "x" << c.h;
    } else {
      EXPECT_GT(board.x1 - board.x0, 0.85f * static_cast<float>(c.w)) << c.w << "x" << c.h;
    }
    EXPECT_GE(board.x0, 0);
    EXPECT_LE(board.x1, static_cast<float>(c.w));
  }
}

TEST(GamePicture, TheTitleInTheGamesColoursOnABoard) {
  Shot shot;
  std::string error;
  ASSERT_TRUE(paintGamePicture(256, shot, error)) << error;
  ASSERT_EQ(shot.argb.size(), 256u * 256u);
  // Six blocks, each in its colour, and six letters on them.
  const char* colours[] = {"#e63946", "#ffd166", "#06d6a0", "#118ab2", "#ff6f91", "#c77dff"};
  for (const char* hex : colours) {
    const unsigned v = static_cast<unsigned>(std::stoul(hex + 1, nullptr, 16));
    const pf::Color c{((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1};
    const uint32_t top = argbOf(pf::toRgba8(pf::shade(c, pf::kUpNormal)));
    int seen = 0;
    for (uint32_t p : shot.argb) seen += p == top;
    EXPECT_GT(seen, 50) << hex;
  }
  std::string letters;
  for (const PaintedText& t : shot.texts)
    for (const std::string& l : t.lines) letters += l;
  EXPECT_EQ(letters, "TOMELI");
}

}  // namespace
}  // namespace tomeli::window
