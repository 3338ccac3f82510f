/*
 * Runs the game in an SDL window, from command line to exit code. Opening sets up SDL, levels,
 * save folder, window, renderer, fonts, game, sound and desktop services in that order, since the
 * later ones use the earlier. Events do not advance the game themselves: they queue touches and
 * keys or set flags, which the next fixed-length step consumes. The run loop turns elapsed time
 * into such steps, paints after them, and sleeps on the event queue once the game has been quiet
 * for a while or is paused.
 */
#include "app/window/window_game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "app/data_folder.h"
#include "app/window/desktop_services.h"
#include "app/window/game_picture.h"
#include "app/window/loop_pacing.h"
#include "app/window/sound.h"
#include "board/controls.h"
#include "play/daily.h"
#include "progress/data_holder.h"
#include "progress/save_file.h"
#include "scenes/pack.h"

namespace tomeli::window {

// Accepts "540x960" and leaves `w` and `h` untouched on failure. The fourth conversion exists to
// catch a tail: "540x960p" fills all four and is refused, as is "540x", which fills two.
bool parseSize(const std::string& s, int& w, int& h) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  if (a < 100 || b < 100 || a > 8192 || b > 8192) return false;
  w = a;
  h = b;
  return true;
}

std::unique_ptr<WindowGame> WindowGame::open(const WindowOptions& o, std::ostream& err) {
  // The mouse arrives as a touch, so the game's own recogniser decides every swipe; real
  // touches then need no mouse copies.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    err << "tomeli: cannot open a window: " << SDL_GetError() << "\n";
    return nullptr;
  }
  LevelPack pack = loadLevelPack(o.levelsDir);
  for (const std::string& e : pack.errors) err << e << "\n";
  if (!pack.errors.empty() || pack.levels.empty()) {
    // Until a WindowGame exists, each failure must shut SDL down itself; from its creation on, the
    // destructor does it, also for a half-opened game.
    SDL_Quit();
    return nullptr;
  }
  const std::string dataDir = dataFolderFor(o.dataDir);
  if (dataDir.empty() || !ensureFolder(dataDir)) {
    err << "tomeli: no folder for the save file (set TOMELI_DATA_DIR or use --data)\n";
    SDL_Quit();
    return nullptr;
  }

  std::unique_ptr<WindowGame> g(new WindowGame());
  // Only the address is kept, so the stream must outlive the game.
  g->err_ = &err;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : 0);
  g->window_ = SDL_CreateWindow("TOMELI", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!g->window_) {
    err << "tomeli: cannot open a window: " << SDL_GetError() << "\n";
    return nullptr;
  }
  SDL_SetWindowMinimumSize(g->window_, 180, 320);
  if (!o.software)
    g->renderer_ = SDL_CreateRenderer(g->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Reached with no renderer either because software was asked for or because the accelerated one
  // failed.
  if (!g->renderer_) g->renderer_ = SDL_CreateRenderer(g->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!g->renderer_) {
    err << "tomeli: cannot draw in the window: " << SDL_GetError() << "\n";
    return nullptr;
  }
  g->fonts_ = std::make_unique<FontBook>();
  // Font trouble is reported but does not stop the game from opening.
  if (!g->fonts_->ok()) g->warnOnce(std::string("text cannot be drawn: ") + SDL_GetError());
  for (const std::string& p : g->fonts_->problems()) g->warnOnce(p);
  g->raster_ = std::make_unique<Rasterizer>(g->renderer_, *g->fonts_);

  GameSetup setup;
  setup.levels = pack.levels;
  setup.chapters = pack.chapters;
  setup.daily = std::make_shared<DailyGame>(dataDir, today(), true);
  g->game_ = std::make_unique<GameRun>(setup, dataDir, nullptr);
  // The view is pointed at the levels in the game's own setup, because the local `setup` and
  // `pack` are gone when this function returns.
  g->view_.levels(&g->game_->setup().levels);
  pf::World& w = g->world();
  // The window reads the services' log each frame and shows nothing of its past.
  w.recorder().keepAtMost(256);

  std::string why;
  if (auto audio = MixerAudio::open(why)) {
    w.setAudioBackend(std::move(audio));
    g->silent_ = false;
  } else {
    g->warnOnce("no sound device (" + why + "): playing silent");
  }

  // The new services take over the paths of the ones they replace, so these must be read before
  // setServices below.
  auto services = std::make_unique<DesktopServices>();
  services->dataPath = w.services().dataPath;
  services->persistentDataPath = w.services().persistentDataPath;
  services->rawFolderName = w.services().rawFolderName;
  services->copyToClipboard = [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };
  // The callbacks hold a plain pointer. It stays right when the unique_ptr is moved, and the
  // destructor drops the game, and the services with it, before the rest of the object.
  WindowGame* self = g.get();
  const auto show = [self](const std::string& text) {
    self->view_.notice(text, self->world().time() + kNoticeSeconds);
  };
  services->notice = show;
  services->warn = [self](const std::string& line) { self->warnOnce(line); };
  g->game_->notice = show;
  // The picture a share attaches, painted once by this renderer into the data folder.
  std::string pictureError;
  // Comes after the paths are copied and before the services are moved into the world, when
  // `services` is no longer usable here.
  if (!ensureGamePicture(*services, pictureError)) g->warnOnce("no picture to share: " + pictureError);
  w.setServices(std::move(services));
  return g;
}

// Tears down in reverse order of use: the rasterizer was built on the renderer and the fonts, so
// it goes before both. The null checks serve an open() that gave up partway.
WindowGame::~WindowGame() {
  game_.reset();  // the audio backend and the services go with the world
  raster_.reset();
  fonts_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// The cast holds only once open() has installed the DesktopServices; before that the world has
// another kind.
DesktopServices& WindowGame::services() { return static_cast<DesktopServices&>(world().services()); }

// Remembers the exact text, so the same line is printed once however often it comes, while a
// different reason still gets through.
void WindowGame::warnOnce(const std::string& line) {
  if (!warned_.insert(line).second) return;
  if (err_) *err_ << "tomeli: " << line << "\n";
}

int WindowGame::languageID() const { return DataHolder::instance ? DataHolder::instance->languageID : 0; }

// SDL gives finger positions as fractions of the window. They are scaled by the renderer's output
// in pixels, which on a high-density screen exceeds the window size: 0.5 across a 1080-pixel
// output is 540. The fit for that same size then turns pixels into layout units.
pf::Vec2 WindowGame::toLayout(float nx, float ny) const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const pf::LayoutFit fit = GameView::layoutFor(w, h);
  return fit.toLayout({nx * static_cast<float>(w), ny * static_cast<float>(h)});
}

// Acts only on a change, so a minimise followed by a loss of focus pauses, and saves, once.
void WindowGame::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  game_->pause(paused);  // the game saves when it hears it
  needRedraw_ = true;
}

void WindowGame::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      // Only noted here; step() passes it on to the game, so quitting happens between frames and
      // not amid event handling.
      closeRequested_ = true;
      break;
    case SDL_APP_DIDENTERBACKGROUND:
      setPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      setPaused(false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimised_ = true;
          setPaused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          setPaused(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          needRedraw_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Focus alone does not resume a window that is still minimised.
          if (!minimised_) setPaused(false);
          break;
        default:
          needRedraw_ = true;  // resized, exposed, moved to another screen
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      raster_ = std::make_unique<Rasterizer>(renderer_, *fonts_);  // its textures are gone
      needRedraw_ = true;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      FingerEvent f;
      // Folds device and finger into one number, so equal finger numbers on two devices stay
      // apart: device 1 finger 2 gives 1000005, device 2 finger 2 gives 2000008.
      f.finger = e.tfinger.touchId * 1000003 + e.tfinger.fingerId;
      f.kind = e.type == SDL_FINGERDOWN   ? FingerEvent::Kind::down
               : e.type == SDL_FINGERUP   ? FingerEvent::Kind::up
                                          : FingerEvent::Kind::move;
      f.at = toLayout(e.tfinger.x, e.tfinger.y);
      feed_.push(f);
      break;
    }
    case SDL_KEYDOWN: {
      // A held key counts once; otherwise a held arrow would send a stream of swipes.
      if (e.key.repeat) break;
      const SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) keys_.push_back(pf::Key::Escape);
      // Undo, restart and a hint; the play layer waits for the board to rest on its own.
      if (PlayLayer* p = world().findOne<PlayLayer>()) {
        if (k == SDLK_z || k == SDLK_BACKSPACE) p->Undo();
        if (k == SDLK_r) p->Restart();
        if (k == SDLK_h) p->Hint();
        // These calls go straight to the play layer and leave nothing in the key or touch queues,
        // so the count is reset by hand to keep the loop from sleeping through their effect.
        if (k == SDLK_z || k == SDLK_BACKSPACE || k == SDLK_r || k == SDLK_h) quietFrames_ = 0;
      }
      static const struct {
        SDL_Keycode sdl;
        pf::Key key;
        pf::Vec2 way;
      } arrows[] = {{SDLK_RIGHT, pf::Key::RightArrow, {1, 0}},
                    {SDLK_LEFT, pf::Key::LeftArrow, {-1, 0}},
                    {SDLK_UP, pf::Key::UpArrow, {0, 1}},
                    {SDLK_DOWN, pf::Key::DownArrow, {0, -1}}};
      for (const auto& a : arrows) {
        if (a.sdl != k) continue;
        keys_.push_back(a.key);  // the keyboard cube listens to the keys themselves
        // An arrow is a swipe across the middle of the screen, unless a finger is down.
        const pf::Vec2 centre{270, 480};
        // Layout y grows upwards here, so the up arrow swipes from (270, 480) to a larger y. With
        // a finger down the swipe is left out, so the two gestures do not mix.
        if (!feed_.anyDown()) feed_.swipe(centre, centre + a.way * kSwipeLength);
      }
      break;
    }
    default:
      break;
  }
}

void WindowGame::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// Advances the game by exactly one frame. Touches and keys must be in place before the game steps,
// and finished child work is reaped after it.
void WindowGame::step() {
  if (closeRequested_ && !quitted()) {
    game_->quit();
    return;
  }
  // Read before feed_.next() and keys_.clear() use the input up, or a frame with input could count
  // as quiet.
  const bool input = feed_.pending() || !keys_.empty();
  pf::World& w = world();
  w.input().setTouches(feed_.next());
  for (pf::Key k : keys_) w.input().pressKey(k);
  keys_.clear();
  game_->step(1);
  services().reap();
  Controls* c = w.findOne<Controls>();
  const PlayLayer* play = w.findOne<PlayLayer>();
  const bool moving =
      !w.idle() || (c && !c->atRest()) || view_.noticeShowing(w.time()) || (play && play->busy());
  // Counts quiet frames in a row; a single frame with input or movement starts it again from 0.
  quietFrames_ = input || moving ? 0 : quietFrames_ + 1;
}

bool WindowGame::wantsFrames() const {
  if (quitted()) return false;
  // Tested before the pause, so that a paused or minimised window can still be closed.
  if (closeRequested_) return true;
  if (paused_) return false;
  // Frames go on for kSettleFrames after the last movement, and queued input wakes the game even
  // after that.
  return quietFrames_ < kSettleFrames || feed_.pending() || !keys_.empty();
}

void WindowGame::redraw() {
  int w = 0, h = 0;
  // Asked anew for each picture, so a resize needs no handling beyond a redraw.
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  view_.build(world(), w, h, list_);
  raster_->paint(list_, languageID());
  SDL_RenderPresent(renderer_);
  needRedraw_ = false;
}

bool WindowGame::paintAndRead(std::vector<uint32_t>& argb, int& w, int& h) {
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  view_.build(world(), w, h, list_);
  raster_->paint(list_, languageID());
  argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  // Must come before the present, after which SDL no longer guarantees what the back buffer holds.
  // The row length is in bytes, four per pixel.
  const int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4);
  SDL_RenderPresent(renderer_);
  return rc == 0;
}

// Fixed-step loop: `owed` is the time in seconds not yet played. With 2.5 frames owed it steps
// twice, paints once and carries half a frame over, so game speed does not depend on the screen's
// refresh rate.
int WindowGame::run() {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double owed = 0;
  redraw();
  while (!quitted()) {
    if (!wantsFrames()) {
      if (needRedraw_) redraw();
      // Nothing moves: sleep until the player or the desktop does something.
      SDL_Event e;
      if (SDL_WaitEvent(&e)) handle(e);
      // Time spent asleep is not owed to the game. One whole frame is, so the event that woke the
      // loop is answered at once.
      last = SDL_GetPerformanceCounter();
      owed = kFrame;
    }
    pump();
    const Uint64 now = SDL_GetPerformanceCounter();
    // After a long stall at most kMaxCatchUp frames are made up; the rest is dropped, so slow
    // frames cannot pile up ever more work.
    owed = std::min(owed + static_cast<double>(now - last) / freq, kFrame * kMaxCatchUp);
    last = now;
    // Still paused after the events: back to the top, which repaints if needed and sleeps again. A
    // close request goes through to step().
    if (paused_ && !closeRequested_) continue;
    int steps = 0;
    while (owed >= kFrame && steps < kMaxCatchUp && !quitted()) {
      step();
      owed -= kFrame;
      ++steps;
    }
    if (quitted()) break;
    if (steps > 0 || needRedraw_) {
      redraw();
    } else {
      // Rounded down to wake early and not late: 9.7 ms to go sleeps 9. The floor of 1 ms keeps
      // the loop from spinning.
      SDL_Delay(static_cast<Uint32>(std::max(1.0, std::floor((kFrame - owed) * 1000))));
    }
  }
  return 0;
}

// Tries the video system and shuts it again, leaving the reason in `why` when no visible window
// can be had. An empty SDL_VIDEODRIVER counts as not set.
bool windowDisplayAvailable(std::string& why) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool chosen = asked && *asked;
  if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    why = "DISPLAY and WAYLAND_DISPLAY are not set";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  // SDL falls back to drawing into memory; that is a window nobody sees, unless asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // The driver's name was copied into a string first, since it is still needed after the shutdown.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!chosen && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
    why = "only SDL's " + driver + " video driver works here";
    return false;
  }
  return true;
}

// Returns 2 for bad arguments and 1 when the game cannot open. An option that lacks its value,
// such as a final --size, falls through to the unexpected-argument message.
int playWindow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  (void)out;
  WindowOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--levels" && hasValue) {
      o.levelsDir = args[++i];
    } else if (a == "--data" && hasValue) {
      o.dataDir = args[++i];
    } else if (a == "--size" && hasValue) {
      if (!parseSize(args[++i], o.width, o.height)) {
        err << "tomeli play: --size takes WIDTHxHEIGHT, 100 to 8192 each (540x960)\n";
        return 2;
      }
    } else if (a == "--software") {
      o.software = true;
    } else {
      err << "tomeli play: unexpected argument '" << a << "'\n";
      return 2;
    }
  }
  auto game = WindowGame::open(o, err);
  if (!game) return 1;
  const int code = game->run();
  // A failure of the run itself wins; otherwise the exit code tells whether progress was left
  // unsaved.
  return code != 0 ? code : unsavedProgressStatus(err);
}

}  // namespace tomeli::window
