// The game in a desktop window: SDL2 for the window, input and the clipboard, the shared
// draw list painted with SDL_RenderGeometry, SDL2_ttf text and SDL2_mixer sound. It steps
// the game at a fixed 1/60 s while anything moves, and sleeps on the event queue otherwise.
#pragma once
#include <SDL2/SDL.h>

#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "app/window/fonts.h"
#include "app/window/game_view.h"
#include "app/window/pointer_feed.h"
#include "app/window/raster.h"

namespace tomeli::window {

class DesktopServices;

struct WindowOptions {
  int width = 540, height = 960;
  std::string levelsDir;  // empty: the levels compiled in
  std::string dataDir;    // empty: the user's data folder
  bool software = false;  // the software renderer even when a faster one is there
  bool hidden = false;
};

class WindowGame {
 public:
  // Opens the window and starts the game at its intro; null, with the reason written to
  // `err`, when there is no window to be had or the levels do not load.
  static std::unique_ptr<WindowGame> open(const WindowOptions& options, std::ostream& err);
  ~WindowGame();
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  // The frame loop, until the game quits (window closed, back key on the last screen).
  int run();

  // The loop's parts, for tests and tools.
  void handle(const SDL_Event& e);
  void pump();         // handles every waiting event
  void step();         // one frame of the game: this frame's input in, world stepped
  void redraw();       // builds the draw list and paints it
  bool wantsFrames() const;
  bool quitted() const { return game_->quitted(); }
  bool paused() const { return paused_; }
  bool silent() const { return silent_; }
  // Paints and reads the pixels back (ARGB, rows top to bottom).
  bool paintAndRead(std::vector<uint32_t>& argb, int& w, int& h);

  GameRun& game() { return *game_; }
  pf::World& world() { return game_->world(); }
  const pf::DrawList& drawList() const { return list_; }
  const GameView& view() const { return view_; }
  FontBook& fonts() { return *fonts_; }
  const Rasterizer& rasterizer() const { return *raster_; }
  DesktopServices& services();
  // A point of the window, each coordinate 0..1 as SDL gives touches, in layout pixels.
  pf::Vec2 toLayout(float nx, float ny) const;

 private:
  WindowGame() = default;
  void setPaused(bool paused);
  int languageID() const;
  void warnOnce(const std::string& line);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<FontBook> fonts_;
  std::unique_ptr<Rasterizer> raster_;
  std::unique_ptr<GameRun> game_;
  GameView view_;
  PointerFeed feed_;
  pf::DrawList list_;
  std::vector<pf::Key> keys_;
  std::ostream* err_ = nullptr;
  std::set<std::string> warned_;
  bool paused_ = false, minimised_ = false;
  bool needRedraw_ = true;
  bool closeRequested_ = false;
  bool silent_ = true;
  int quietFrames_ = 0;
};

// The command: tomeli play [--levels DIR] [--data DIR] [--size WxH] [--software]
int playWindow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// WIDTHxHEIGHT, 100 to 8192 pixels each.
bool parseSize(const std::string& text, int& w, int& h);
// Whether a window can be opened here; `why` says why not.
bool windowDisplayAvailable(std::string& why);

}  // namespace tomeli::window
