// The window front-end's costs: building the draw list and painting it with the software
// renderer on the largest level of the pack and on a full 20 x 20 board, a whole frame while
// blocks move, and the real loop's CPU and memory while the board waits for the player.
#include <benchmark/benchmark.h>

#include "play/temp_folder.h"
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/game_run.h"
#include "app/window/fonts.h"
#include "app/window/game_view.h"
#include "app/window/raster.h"
#include "app/window/window_game.h"
#include "board/controls.h"
#include "progress/level_loader.h"
#include "progress/save_file.h"
#include "progress/save_record.h"
#include "scenes/pack.h"

namespace {

using namespace tomeli;

// Every line of cubes: blocks on two of three cells, obstacles between, a target a colour.
LevelDesc fullBoard() {
  std::string grid;
  for (int row = 0; row < 20; ++row) {
    for (int col = 0; col < 20; ++col) {
      const bool edge = row == 0 || col == 0 || row == 19 || col == 19;
      char c = edge ? '#' : ((row * 7 + col) % 3 == 0 ? '.' : ((row + col) % 2 ? 'r' : 'b'));
      if (row == 5 && col == 5) c = 'R';
      if (row == 9 && col == 9) c = 'B';
      if (!edge && col == 10 && row % 4 == 2) c = '#';
      grid += c;
    }
    grid += '\n';
  }
  ParseResult r = parseLevel("title: Full\npar: 1\nbase: #303040\nconnector: #808080\ncolor r: #ff2020\n"
                             "color b: #2040ff\ngrid:\n" + grid, "full.lvl");
  return r.level ? *r.level : LevelDesc{};
}

LevelDesc largestOfPack() {
  LevelPack pack = loadLevelPack();
  LevelDesc best;
  for (const LevelDesc& l : pack.levels)
    if (l.cols * l.rows > best.cols * best.rows) best = l;
  return best;
}

// The whole game, run through its intro to the given level.
struct Game {
  TempFolder folder;
  std::string dir = folder.path();
  std::unique_ptr<GameRun> run;
  explicit Game(const LevelDesc& level) {
    if (dir.empty()) std::abort();
    SaveRecord s;
    s.languageDone = true;
    writeFileAtomically(dir + "/pavroth_tomeli.dat", encodeSaveRecord(s));
    GameSetup setup;
    setup.levels = {level};
    run = std::make_unique<GameRun>(setup, dir, nullptr);
    for (int i = 0; i < 60 * 20; ++i) {
      LevelLoader* l = run->world().findOne<LevelLoader>();
      if (l && l->currentLevel) break;
      run->step();
    }
    run->step(2);
  }
  ~Game() { run.reset(); }
};

struct Canvas {
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  Canvas(int w, int h)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  ~Canvas() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

LevelDesc levelFor(int which) { return which == 0 ? largestOfPack() : fullBoard(); }

void BM_BuildDrawList(benchmark::State& state) {
  Game g(levelFor(static_cast<int>(state.range(0))));
  window::GameView view;
  pf::DrawList list;
  for (auto _ : state) {
    view.build(g.run->world(), 540, 960, list);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  state.counters["triangles"] = static_cast<double>(list.triangleCount());
}
BENCHMARK(BM_BuildDrawList)->Arg(0)->Arg(1)->ArgName("full20")->Unit(benchmark::kMillisecond);

void BM_Rasterise(benchmark::State& state) {
  Game g(levelFor(static_cast<int>(state.range(0))));
  const int scale = static_cast<int>(state.range(1));
  Canvas canvas(540 * scale, 960 * scale);
  window::FontBook fonts;
  window::Rasterizer raster(canvas.renderer, fonts);
  window::GameView view;
  pf::DrawList list;
  view.build(g.run->world(), 540 * scale, 960 * scale, list);
  for (auto _ : state) {
    raster.paint(list, 0);
    SDL_RenderPresent(canvas.renderer);
  }
}
BENCHMARK(BM_Rasterise)->Args({0, 1})->Args({1, 1})->Args({1, 2})->ArgNames({"full20", "scale"})
    ->Unit(benchmark::kMillisecond);

// What a frame costs while the board moves: the game's step, the list, the paint.
void BM_MovingFrame(benchmark::State& state) {
  Game g(levelFor(static_cast<int>(state.range(0))));
  Canvas canvas(540, 960);
  window::FontBook fonts;
  window::Rasterizer raster(canvas.renderer, fonts);
  window::GameView view;
  pf::DrawList list;
  const char swipes[] = "RDLU";
  int next = 0;
  for (auto _ : state) {
    Controls* c = g.run->world().findOne<Controls>();
    if (c && c->atRest()) g.run->swipe(swipes[next++ % 4]);
    g.run->step();
    view.build(g.run->world(), 540, 960, list);
    raster.paint(list, 0);
  }
}
BENCHMARK(BM_MovingFrame)->Arg(0)->Arg(1)->ArgName("full20")->Unit(benchmark::kMillisecond);

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The real frame loop, the level on screen and nobody playing, for ten seconds.
void BM_IdleWindow(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string dir = (std::filesystem::temp_directory_path() / "tomeli-idle").string();
  ensureFolder(dir);
  SaveRecord s;
  s.languageDone = true;
  writeFileAtomically(dir + "/pavroth_tomeli.dat", encodeSaveRecord(s));
  for (auto _ : state) {
    std::ostringstream err;
    window::WindowOptions o;
    o.dataDir = dir;
    auto game = window::WindowGame::open(o, err);
    if (!game) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    // Through the intro to the first level, then let it come to rest.
    for (int i = 0; i < 60 * 8; ++i) game->step();
    std::thread stopper([] {
      std::this_thread::sleep_for(std::chrono::seconds(10));
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    game->run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    stopper.join();
    state.counters["idle_cpu_percent"] = 100.0 * (cpuSeconds() - cpu0) / wall;
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_IdleWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
