/*
 * Takes a picture of the game without opening a window. screenshotCommand turns arguments into a
 * ShotRequest; takeScreenshot plants a save in a temporary folder, steps a GameRun to the wanted
 * moment and replays the actions in order. paintWorld then builds the draw list, and paintList
 * renders it in software and copies the pixels into the Shot for writePng to store. The stages
 * report failure by returning false with an error text, which the command turns into an exit code.
 */
#include "app/window/screenshot.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "app/cli.h"
#include "play/temp_folder.h"
#include "app/game_run.h"
#include "app/window/fonts.h"
#include "app/window/game_view.h"
#include "app/window/png.h"
#include "app/window/raster.h"
#include "app/window/window_game.h"
#include "play/records.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "progress/save_file.h"
#include "progress/save_record.h"
#include "scenes/pack.h"

namespace tomeli::window {

namespace {

// A save file that puts the game where the shot wants it, and the records that name its
// level (a save with progress and no records would be counted by the old play order).
bool seedSave(const std::string& dir, const ShotRequest& r, const std::vector<LevelDesc>& levels) {
  // Levels count from 0 here, so the same number serves as the current level and as the count of
  // cleared ones before it: level 3 is the fourth, with three cleared.
  SaveRecord s;
  s.levelID = r.level;
  s.clearedLevels = r.level;
  s.languageID = r.language;
  s.languageDone = !r.chooser;
  Records records;
  if (r.level >= 0 && static_cast<size_t>(r.level) < levels.size())
    records.at = records.reached = {recordName(levels[static_cast<size_t>(r.level)].file), r.level};
  // The records go first, and the save is not written if they fail, so no save is left here
  // without its records.
  return saveRecords(dir, records) && writeFileAtomically(dir + "/pavroth_tomeli.dat", encodeSaveRecord(s));
}

// Runs the actions in the order given and stops at the first tap whose button is not found; the
// other kinds report no failure.
bool runActions(GameRun& run, const std::vector<ShotAction>& actions, std::string& error) {
  for (const ShotAction& a : actions) {
    switch (a.kind) {
      case ShotAction::Kind::swipes:
        for (size_t i = 0; i < a.text.size(); ++i) {
          // Settles between swipes but not after the last: "RUL" is R, settle, U, settle, L. The
          // shot can thus catch the last move under way, and a settle action after it lets it
          // finish.
          if (i > 0) run.settle();
          run.swipe(a.text[i]);
        }
        break;
      case ShotAction::Kind::settle:
        run.settle();
        break;
      case ShotAction::Kind::tap:
        if (!run.tap(a.text)) {
          error = run.noSuchButton(a.text);
          return false;
        }
        break;
      case ShotAction::Kind::wait:
        run.wait(a.seconds);
        break;
      case ShotAction::Kind::back:
        run.backKey();
        break;
    }
  }
  return true;
}

}  // namespace

// Builds the ordinary view first, which also fills in the options. With a margin above 0 those
// options are changed and the list is built a second time from them.
bool paintWorld(const pf::World& world, int languageID, Shot& shot, std::string& error,
                const std::vector<LevelDesc>* levels, double boardMargin) {
  GameView view;
  view.levels(levels);
  view.build(world, shot.width, shot.height, shot.list);
  shot.view = view.options();
  if (boardMargin > 0) {
    // The board alone, fitted inside the margin: no controls, no texts.
    const LevelLoader* loader = world.findOne<LevelLoader>();
    const float w = static_cast<float>(shot.width), h = static_cast<float>(shot.height);
    // The margin is a fraction of each side: 0.1 of a 1000 x 500 picture gives 100 and 50, leaving
    // 800 x 400 for the board.
    const float mx = w * static_cast<float>(boardMargin), my = h * static_cast<float>(boardMargin);
    shot.view.ui = false;
    shot.view.camera = pf::fitCamera(pf::sceneBounds(world, loader ? loader->currentLevel.get() : nullptr),
                                     pf::ScreenRect{mx, my, w - 2 * mx, h - 2 * my});
    pf::buildDrawList(world, shot.view, shot.list);
  }
  return paintList(languageID, shot, error);
}

// Renders shot.list, which must be built already, at shot.width x shot.height, and fills in the
// pixels, the painted texts and the font reports. A missing font or glyph is reported in the shot
// and is not a failure.
bool paintList(int languageID, Shot& shot, std::string& error) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, shot.width, shot.height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  // Covers both failures, as a null surface gives a null renderer. The error text is read before
  // the surface is freed.
  if (!renderer) {
    error = std::string("cannot paint: ") + SDL_GetError();
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  {
    // The block ends the rasterizer before the renderer is destroyed, since its destructor frees
    // textures of that renderer. The fonts are declared first so that they outlive the rasterizer,
    // which holds a reference to them.
    FontBook fonts;
    shot.fontProblems = fonts.problems();
    Rasterizer raster(renderer, fonts);
    raster.paint(shot.list, languageID);
    // SDL may queue drawing commands; presenting carries them out, so the surface holds the
    // finished picture before its pixels are read.
    SDL_RenderPresent(renderer);
    shot.missingGlyphRuns = raster.missingGlyphRuns();
    shot.texts = raster.paintedTexts();
  }
  SDL_LockSurface(surface);
  shot.argb.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height));
  // Copied row by row because the surface's pitch may be larger than four bytes times the width.
  for (int y = 0; y < shot.height; ++y)
    std::memcpy(&shot.argb[static_cast<size_t>(y) * static_cast<size_t>(shot.width)],
                static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
                static_cast<size_t>(shot.width) * 4);
  SDL_UnlockSurface(surface);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return true;
}

// Fills the shot from a fresh run of the game. False means that the levels, the save, an action or
// the painting failed, with the reason in `error`.
bool takeScreenshot(const ShotRequest& r, Shot& shot, std::string& error) {
  GameSetup setup;
  setup.levels = r.levels;
  setup.chapters = r.chapters;
  // Levels in the request are used as they are; the default pack is loaded only when there are
  // none.
  if (setup.levels.empty()) {
    LevelPack pack = loadLevelPack();
    if (!pack.errors.empty() || pack.levels.empty()) {
      error = pack.errors.empty() ? "no levels" : pack.errors.front();
      return false;
    }
    setup.levels = pack.levels;
    setup.chapters = pack.chapters;
  }
  // Declared outside the block that holds the run, so the folder lasts longer than the game that
  // uses it.
  const TempFolder folder("tomeli-shot");
  const std::string& dir = folder.path();
  if (dir.empty() || !seedSave(dir, r, setup.levels)) {
    error = "cannot make a folder for the game's save";
    return false;
  }
  shot.width = r.width;
  shot.height = r.height;
  bool ok = true;
  {
    PlayOptions play;
    play.hints = HintSearch::Mode::now;  // a hint shows in the frame that asks: the same pixels every time
    GameRun run(setup, dir, nullptr, play);
    // A time of 0 or more stops the run inside the intro, and the request's actions are not played
    // on this path.
    if (r.intro >= 0) {
      run.wait(r.intro);
    } else {
      // The intro plays its title, then the game scene builds the level.
      for (int i = 0; i < 60 * 20; ++i) {
        // Looked up again at each step, because the loader may not exist yet while the intro
        // plays. The loop is bounded at 60 * 20 = 1200 steps, so a level that does not appear
        // cannot hang the command.
        LevelLoader* l = run.world().findOne<LevelLoader>();
        if (run.world().sceneIndex() == 1 && l && l->currentLevel) break;
        run.step();
      }
      run.step(2);
      ok = runActions(run, r.actions, error);
      // What the last action switched on starts in the next frame: the shot shows that frame.
      run.step();
    }
    // The board alone: the scene's decorations float around it, off the picture.
    if (r.boardMargin > 0)
      if (pf::GameObject* decorations = run.world().findByName("Decorations")) decorations->setActive(false);
    shot.time = run.world().time();
    // Read from the running game, since an action may have changed the language after the save was
    // seeded.
    const int language = DataHolder::instance ? DataHolder::instance->languageID : r.language;
    // Painting happens inside the block because the world belongs to the run. After a failed
    // action it is skipped, which keeps that action's error text.
    ok = ok && paintWorld(run.world(), language, shot, error, &setup.levels, r.boardMargin);
  }
  return ok;
}

const char* kScreenshotUsage =
    "usage: tomeli screenshot -o FILE.png [--level N] [--file LEVEL.lvl] [--levels DIR] [--language 0-11]\n"
    "         [--chooser] [--intro SECONDS] [--size WxH] [--board MARGIN] [--swipes RULD] [--settle]\n"
    "         [--tap NAME] [--wait S] [--back]\n";

// Returns 0 when the picture is written, 1 when loading, playing or writing fails, and 2 when the
// arguments are wrong. Arguments are checked before the game is started.
int screenshotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ShotRequest r;
  std::string file, levelFile, levelsDir;
  int levelNumber = 0;  // as given, from 1; 0 when not given
  auto number = [](const std::string& s, double lo, double hi, bool whole, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // The whole string must be a number, so "3x" is refused, and so is "1.5" where a whole number
    // is wanted. The range is tested before the cast to long, so the cast does not see a value too
    // large for it.
    return !s.empty() && end && *end == 0 && v >= lo && v <= hi && (!whole || v == static_cast<double>(static_cast<long>(v)));
  };
  auto refuse = [&err](const std::string& why) {
    err << "tomeli screenshot: " << why << "\n";
    return 2;
  };
  // The flags that take a number: the range each allows, and what it says when outside.
  struct Range {
    const char* flag;
    double lo, hi;
    bool whole;
    const char* says;
  };
  static const Range kRanges[] = {
      {"--level", 1, 100000, true, "--level takes a level number, from 1 for the first level"},
      {"--language", 0, 11, true,
       "--language takes a language number from 0 to 11 (0 English, 1 French, 2 German, 3 Spanish, 4 Italian, "
       "5 Japanese, 6 Chinese, 7 Korean, 8 Portuguese, 9 Malay, 10 Russian, 11 Dutch)"},
      {"--intro", 0, 60, false, "--intro takes seconds into the intro, from 0 to 60"},
      {"--wait", 0, 600, false, "--wait takes seconds, from 0 to 600"},
      {"--board", 0.01, 0.45, false, "--board takes the margin around the board, from 0.01 to 0.45 of the picture"},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool flag = a == "--chooser" || a == "--back" || a == "--settle";
    // This also guards the reads of args[i + 1] and args[++i] below. An unknown option in last
    // place is answered here too, as one that needs a value.
    if (!flag && a.rfind("-", 0) == 0 && i + 1 >= args.size()) return refuse("'" + a + "' needs a value");
    const Range* range = nullptr;
    for (const Range& g : kRanges)
      if (a == g.flag) range = &g;
    double v = 0;
    // The value is parsed here for the options in the table; their branches below use v and step
    // over the argument.
    if (range && !number(args[i + 1], range->lo, range->hi, range->whole, v))
      return refuse(std::string(range->says) + ", not '" + args[i + 1] + "'");
    if (a == "-o" || a == "--out") {
      file = args[++i];
    } else if (a == "--level") {
      levelNumber = static_cast<int>(v);
      // Players count levels from 1 and the code from 0, so --level 4 gives 3. The number as typed
      // is kept for the message further down.
      r.level = levelNumber - 1;
      ++i;
    } else if (a == "--file") {
      levelFile = args[++i];
    } else if (a == "--levels") {
      levelsDir = args[++i];
    } else if (a == "--language") {
      r.language = static_cast<int>(v);
      ++i;
    } else if (a == "--chooser") {
      r.chooser = true;
    } else if (a == "--intro") {
      r.intro = v;
      ++i;
    } else if (a == "--board") {
      r.boardMargin = v;
      ++i;
    } else if (a == "--size") {
      if (!parseSize(args[++i], r.width, r.height)) return refuse("--size takes WIDTHxHEIGHT, 100 to 8192 each");
    } else if (a == "--swipes") {
      // Actions are appended as they are met, so their order on the command line is the order in
      // which they are played.
      r.actions.push_back({ShotAction::Kind::swipes, args[++i], 0});
      for (char c : r.actions.back().text)
        if (!std::strchr("RLUDrlud", c)) return refuse(std::string("'") + c + "' is not a swipe (use R, L, U, D)");
    } else if (a == "--tap") {
      r.actions.push_back({ShotAction::Kind::tap, args[++i], 0});
    } else if (a == "--wait") {
      r.actions.push_back({ShotAction::Kind::wait, {}, v});
      ++i;
    } else if (a == "--back") {
      r.actions.push_back({ShotAction::Kind::back, {}, 0});
    } else if (a == "--settle") {
      r.actions.push_back({ShotAction::Kind::settle, {}, 0});
    } else {
      err << "tomeli screenshot: unexpected argument '" << a << "'\n" << kScreenshotUsage;
      return 2;
    }
  }
  if (file.empty()) {
    err << kScreenshotUsage;
    return 2;
  }
  if (!levelFile.empty()) {
    auto level = loadLevelFile(levelFile, err);
    if (!level) return 1;
    r.levels = {*level};
    // A single file makes a list of one, so its index is 0 whatever --level said.
    r.level = 0;
  } else {
    LevelPack pack = loadLevelPack(levelsDir);
    for (const std::string& e : pack.errors) err << e << "\n";
    if (!pack.errors.empty() || pack.levels.empty()) return 1;
    r.levels = pack.levels;
    r.chapters = pack.chapters;
    // The upper limit is known only once the pack is loaded, so it is checked here and not in the
    // table of ranges.
    if (r.level >= static_cast<int>(r.levels.size()))
      return refuse("--level " + std::to_string(levelNumber) + ": there are " + std::to_string(r.levels.size()) +
                    " levels (1 to " + std::to_string(r.levels.size()) + ")");
  }
  Shot shot;
  std::string error;
  if (!takeScreenshot(r, shot, error)) {
    err << "tomeli screenshot: " << error << "\n";
    return 1;
  }
  // Font problems are printed as warnings; the picture is still written.
  for (const std::string& p : shot.fontProblems) err << "tomeli: " << p << "\n";
  if (!writePng(file, shot.width, shot.height, shot.argb, error)) {
    err << "tomeli screenshot: " << error << "\n";
    return 1;
  }
  out << file << ": " << shot.width << "x" << shot.height << " at " << shot.time << " s of game time\n";
  return 0;
}

}  // namespace tomeli::window
