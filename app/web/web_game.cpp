/*
 * Runs the game in the browser on animation frames that come only while something is happening.
 * Input callbacks queue fingers in feed_ and keys in keys_ and call wake; frame turns the time
 * passed into fixed steps, step hands the queues to the world, and redraw builds and paints the
 * list. After enough quiet steps the loop ends, so a change from outside has to call wake to be
 * seen. open makes the WebGL context first, as the painter needs it, and measures the canvas
 * before any input can arrive.
 */
#include "app/web/web_game.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "app/web/js_bridge.h"
#include "app/web/web_audio.h"
#include "app/web/web_services.h"
#include "app/window/loop_pacing.h"
#include "board/controls.h"
#include "menus/localization.h"
#include "play/daily.h"
#include "progress/data_holder.h"
#include "scenes/board_text.h"
#include "scenes/labels.h"
#include "scenes/pack.h"

namespace tomeli::web {

namespace {
using window::kFrame, window::kMaxCatchUp, window::kNoticeSeconds, window::kSettleFrames, window::kSwipeLength;
constexpr long kMouseFinger = -1;

enum TouchKind { down, move, up, cancel };

WebGame* self(void* p) { return static_cast<WebGame*>(p); }

// Makes a JSON string: quotes and backslashes are escaped, a line break is written as its escape,
// and other control characters are dropped. The test is on an unsigned char because bytes from
// 0x80 up, as in accented letters, could count as negative otherwise and be lost.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') out += "\\n";
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}
}  // namespace

WebGame::WebGame(WebStorage& storage, std::string canvas) : storage_(storage), canvas_(std::move(canvas)) {}

WebGame::~WebGame() = default;

// Gives nullptr when no WebGL context can be had, or when the level pack reports errors or holds
// no levels.
std::unique_ptr<WebGame> WebGame::open(WebStorage& storage, const std::string& canvas) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = false;
  attrs.depth = false;
  attrs.stencil = false;
  attrs.antialias = true;
  // WebGL 2 is tried first, then WebGL 1; the painter's shaders are written in the older shader
  // language, which both accept.
  attrs.majorVersion = 2;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context(canvas.c_str(), &attrs);
  if (gl <= 0) {
    attrs.majorVersion = 1;
    gl = emscripten_webgl_create_context(canvas.c_str(), &attrs);
  }
  if (gl <= 0 || emscripten_webgl_make_context_current(gl) != EMSCRIPTEN_RESULT_SUCCESS) return nullptr;

  LevelPack pack = loadLevelPack();
  if (!pack.errors.empty() || pack.levels.empty()) return nullptr;
  std::unique_ptr<WebGame> g(new WebGame(storage, canvas));
  g->levels_ = pack.levels;
  g->painter_ = std::make_unique<GlPainter>();
  GameSetup setup;
  setup.levels = pack.levels;
  setup.chapters = pack.chapters;
  // No threads here: the day's puzzle is made a few milliseconds a frame.
  setup.daily = std::make_shared<DailyGame>(storage.folder(), today(), false);
  g->game_ = std::make_unique<GameRun>(setup, storage.folder(), nullptr);
  // The heading names the level in view, as the window's does.
  g->view_.levels(&g->game_->setup().levels);
  pf::World& w = g->game_->world();
  auto audio = std::make_unique<WebAudio>();
  // The world takes the backend over in the next line; audio_ only looks at it, for prepareSounds,
  // and is taken before the move empties the pointer.
  g->audio_ = audio.get();
  w.setAudioBackend(std::move(audio));
  auto services = std::make_unique<WebServices>();
  // setServices puts these services in place of the world's own, so the folders are copied over
  // first.
  services->dataPath = w.services().dataPath;
  services->persistentDataPath = w.services().persistentDataPath;
  services->rawFolderName = w.services().rawFolderName;
  // The notice callback keeps this bare address, as the input handlers do. Handing the unique_ptr
  // to the caller does not move the game itself, so the address still holds afterwards.
  WebGame* me = g.get();
  services->notice = [me](const std::string& text) { me->notice(text); };
  w.setServices(std::move(services));
  // Touches are converted with the canvas sizes, so these are measured before the handlers go in.
  g->fitCanvas();
  g->installInput();
  tomeli_js_page_init();
  return g;
}

// Measures the canvas in the page's pixels and gives it device pixels to match: 360 x 640 at a
// ratio of 3 becomes 1080 x 1920. Each size is held at 1 or more, because toLayout and describe
// divide by them and a canvas not laid out measures 0.
void WebGame::fitCanvas() {
  double w = 0, h = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &w, &h);
  const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
  cssW_ = std::max(1.0, w);
  cssH_ = std::max(1.0, h);
  // Sharp on dense screens: one canvas pixel a device pixel.
  width_ = std::max(1, static_cast<int>(std::lround(cssW_ * ratio)));
  height_ = std::max(1, static_cast<int>(std::lround(cssH_ * ratio)));
  // Setting a canvas's size clears it, so it must be painted again even if the game is at rest.
  emscripten_set_canvas_element_size(canvas_.c_str(), width_, height_);
  needRedraw_ = true;
}

// Goes from the page's pixels to canvas pixels, then through the fit to the layout. With 360 page
// pixels on 1080 canvas pixels, x = 100 becomes 300 before the fit.
pf::Vec2 WebGame::toLayout(float cssX, float cssY) const {
  const pf::LayoutFit fit = pf::fitLayout(static_cast<float>(width_), static_cast<float>(height_));
  return fit.toLayout({cssX * static_cast<float>(width_ / cssW_), cssY * static_cast<float>(height_ / cssH_)});
}

void WebGame::touch(int kind, long id, float cssX, float cssY) {
  window::FingerEvent f;
  f.finger = id;
  f.kind = kind == down ? window::FingerEvent::Kind::down
           : kind == up ? window::FingerEvent::Kind::up
           : kind == move ? window::FingerEvent::Kind::move
                          : window::FingerEvent::Kind::cancel;
  f.at = toLayout(cssX, cssY);
  feed_.push(f);
  wake();
}

// The way is a unit vector with y up, so the up arrow passes {0, 1}.
void WebGame::arrow(pf::Key key, pf::Vec2 way) {
  keys_.push_back(key);  // the keyboard cube listens to the keys themselves
  // An arrow is a swipe across the middle of the screen, unless a finger is down.
  const pf::Vec2 centre{270, 480};
  if (!feed_.anyDown()) feed_.swipe(centre, centre + way * kSwipeLength);
  wake();
}

void WebGame::installInput() {
  const char* c = canvas_.c_str();
  // Every touch of the canvas is the game's: returning true keeps the page from scrolling,
  // zooming or refreshing with it, and from making mouse events of it.
  auto onTouch = [](int type, const EmscriptenTouchEvent* e, void* p) -> EM_BOOL {
    const int kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? down
                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? move
                     : type == EMSCRIPTEN_EVENT_TOUCHEND  ? up
                                                          : cancel;
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      // The event lists resting fingers too. Without this test, a second finger going down would
      // press the first one again.
      if (t.isChanged)
        self(p)->touch(kind, t.identifier, static_cast<float>(t.targetX), static_cast<float>(t.targetY));
    }
    return EM_TRUE;
  };
  emscripten_set_touchstart_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(c, this, EM_TRUE, onTouch);

  // The mouse is one more finger, pressed while its main button is.
  auto onMouse = [](int type, const EmscriptenMouseEvent* e, void* p) -> EM_BOOL {
    WebGame& g = *self(p);
    const float x = static_cast<float>(e->targetX), y = static_cast<float>(e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0) {
      g.mouseDown_ = true;
      g.touch(down, kMouseFinger, x, y);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && g.mouseDown_) {
      g.touch(move, kMouseFinger, x, y);
    } else if ((type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) || type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
      // Leaving the canvas counts as a cancel, since the button may be let go where the canvas
      // hears nothing of it. Clearing mouseDown_ then makes a later release or move no event of
      // the game's.
      if (!g.mouseDown_) return EM_FALSE;
      g.mouseDown_ = false;
      g.touch(type == EMSCRIPTEN_EVENT_MOUSEUP ? up : cancel, kMouseFinger, x, y);
    } else {
      return EM_FALSE;
    }
    return EM_TRUE;
  };
  emscripten_set_mousedown_callback(c, this, EM_TRUE, onMouse);
  emscripten_set_mousemove_callback(c, this, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(c, this, EM_TRUE, onMouse);
  emscripten_set_mouseleave_callback(c, this, EM_TRUE, onMouse);

  auto onKey = [](int, const EmscriptenKeyboardEvent* e, void* p) -> EM_BOOL {
    WebGame& g = *self(p);
    // A held key sends repeats; only the first press becomes a key and a swipe.
    if (e->repeat) return EM_FALSE;
    const std::string key = e->key;
    if (key == "Escape") {
      g.backKey();
    } else if (key == "ArrowRight") {
      g.arrow(pf::Key::RightArrow, {1, 0});
    } else if (key == "ArrowLeft") {
      g.arrow(pf::Key::LeftArrow, {-1, 0});
    } else if (key == "ArrowUp") {
      g.arrow(pf::Key::UpArrow, {0, 1});
    } else if (key == "ArrowDown") {
      g.arrow(pf::Key::DownArrow, {0, -1});
    } else {
      return EM_FALSE;
    }
    return EM_TRUE;
  };
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);

  auto onResize = [](int, const EmscriptenUiEvent*, void* p) -> EM_BOOL {
    self(p)->fitCanvas();
    self(p)->wake();
    return EM_FALSE;
  };
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onResize);
  emscripten_set_orientationchange_callback(this, EM_TRUE, [](int, const EmscriptenOrientationChangeEvent*, void* p) -> EM_BOOL {
    self(p)->fitCanvas();
    self(p)->wake();
    return EM_FALSE;
  });
  // A phone may take the GPU away from a page in the background: everything painted is
  // made anew when it gives it back.
  emscripten_set_webglcontextlost_callback(c, this, EM_TRUE, [](int, const void*, void*) -> EM_BOOL { return EM_TRUE; });
  // This event comes only because the handler for the loss returns true, which cancels the
  // browser's default of leaving the context lost.
  emscripten_set_webglcontextrestored_callback(c, this, EM_TRUE, [](int, const void*, void* p) -> EM_BOOL {
    // Programs, buffer and textures went with the old context, so a new painter starts with empty
    // caches.
    self(p)->painter_ = std::make_unique<GlPainter>();
    self(p)->needRedraw_ = true;
    self(p)->wake();
    return EM_TRUE;
  });
  emscripten_set_visibilitychange_callback(this, EM_TRUE, [](int, const EmscriptenVisibilityChangeEvent* e, void* p) -> EM_BOOL {
    self(p)->setVisible(!e->hidden);
    return EM_FALSE;
  });
}

// The key is only queued; the next step passes it to the world, and the game decides what going
// back means.
void WebGame::backKey() {
  keys_.push_back(pf::Key::Escape);
  wake();
}

// A repeated report of the same state is ignored, so each change pauses or resumes the game once.
// The loop is not stopped here: frame sees visible_ and ends it. If the page returns before that,
// wake finds looping_ still set and the same loop carries on.
void WebGame::setVisible(bool visible) {
  if (visible == visible_ || finished_) return;
  visible_ = visible;
  // The game's pause notification: it saves, and the folder goes to storage at once, as
  // a hidden page may never run again.
  game_->pause(!visible);
  storage_.persist();
  if (visible) {
    needRedraw_ = true;
    wake();
  }
}

// With `once`, a key is told a single time: inserting it into told_ says whether it is new.
// Without it, told_ is neither asked nor changed.
void WebGame::noticeLabel(const std::string& key, bool once) {
  if (once && !told_.insert(key).second) return;
  const int language = DataHolder::instance ? DataHolder::instance->languageID : 0;
  notice(withLineBreaks(label(key).of(language)));
}

void WebGame::notice(const std::string& text) {
  // The end is set on the world's clock, the one step asks about, so the loop keeps running until
  // the notice has gone.
  view_.notice(text, game_->world().time() + kNoticeSeconds);
  lastNotice_ = text;
  ++notices_;
  wake();
}

// Does nothing while the loop runs, so repeated calls cannot start a second one. The clock starts
// afresh, so the time spent at rest is not owed as steps.
void WebGame::wake() {
  if (looping_ || !visible_ || finished_) return;
  looping_ = true;
  last_ = -1;
  owed_ = 0;
  emscripten_request_animation_frame_loop(
      [](double now, void* p) -> EM_BOOL { return self(p)->frame(now) ? EM_TRUE : EM_FALSE; }, this);
}

// The result tells the browser whether to call again. looping_ must be false whenever this returns
// false, as finish sees to for a quit; otherwise wake would take the loop for running and never
// start it again.
bool WebGame::frame(double nowMs) {
  if (!visible_ || finished_) {
    looping_ = false;
    return false;
  }
  const double began = emscripten_get_now();
  // The first frame after a wake steps at once; later ones step as the time owed says.
  const double since = last_ < 0 ? kFrame : (nowMs - last_) / 1000.0;
  last_ = nowMs;
  // The cap drops the rest of a long stall instead of racing through it. On a display twice as
  // fast as the steps, half a frame is owed at one call and a whole one at the next, so every
  // second call steps.
  owed_ = std::min(owed_ + since, kFrame * kMaxCatchUp);
  int steps = 0;
  // A display's frames come a little early or late: within a tenth of a frame is on time.
  while (owed_ >= kFrame * 0.9 && steps < kMaxCatchUp && !game_->quitted()) {
    step();
    owed_ -= kFrame;
    ++steps;
  }
  // A step taken early leaves a small debt, as 0.95 - 1 = -0.05 of a frame; it is forgiven, so the
  // next step is not held back.
  owed_ = std::max(owed_, 0.0);
  if (game_->quitted()) {
    finish();
    return false;
  }
  // Without a step nothing in the world has moved, so a call between steps paints only when asked
  // to.
  if (steps > 0 || needRedraw_) {
    redraw();
    tomeli_js_painted(++painted_, emscripten_get_now() - began);
    if (painted_ == 1) prepareSounds();
  }
  if (wantsFrames() || needRedraw_) return true;
  // At rest: nothing runs until the player or the page does something.
  looping_ = false;
  storage_.persist();
  return false;
}

void WebGame::step() {
  // Asked before the queues are handed over and emptied, or a step that takes input could count as
  // quiet.
  const bool input = feed_.pending() || !keys_.empty();
  pf::World& w = game_->world();
  w.input().setTouches(feed_.next());
  for (pf::Key k : keys_) w.input().pressKey(k);
  keys_.clear();
  game_->step(1);
  // The count tells whether this step saved, so the folder goes to storage then and not at every
  // step.
  if (DataHolder* d = DataHolder::instance.get(); d && d->saveCount() != saves_) {
    saves_ = d->saveCount();
    storage_.persist();
  }
  Controls* c = w.findOne<Controls>();
  const bool moving = !w.idle() || (c && !c->atRest()) || view_.noticeShowing(w.time());
  // Input or movement starts the count again, so the loop rests only after kSettleFrames quiet
  // steps in a row.
  quietFrames_ = input || moving ? 0 : quietFrames_ + 1;
}

// Queued input asks for frames by itself, as a call too early for a step leaves it waiting.
bool WebGame::wantsFrames() const {
  return quietFrames_ < kSettleFrames || feed_.pending() || !keys_.empty();
}

void WebGame::redraw() {
  // The painter's record of painted texts points into list_, which therefore stays as it is until
  // the next redraw, for describe to read.
  view_.build(game_->world(), width_, height_, list_);
  painter_->paint(list_, DataHolder::instance ? DataHolder::instance->languageID : 0, width_, height_);
  needRedraw_ = false;
}

// Each timeout makes one clip and sets the next, 20 ms later, until prepareOne finds none left to
// make.
void WebGame::prepareSounds() {
  // One clip at a time between frames, so that the first frames are not kept waiting.
  emscripten_set_timeout(
      [](void* p) {
        if (self(p)->audio_->prepareOne()) self(p)->prepareSounds();
      },
      20, this);
}

void WebGame::finish() {
  // The game has ended (the back key on the last screen): it saved at its quit
  // notification; the page hands over to the browser.
  finished_ = true;
  // With finished_ set, wake and setVisible return at once, so the loop cannot start again.
  looping_ = false;
  storage_.persist();
  tomeli_js_quit();
}

// Writes the state as one JSON object for the page. Names and texts go through quoted, and `first`
// places the commas. Where the data holder or the controls are not there, plain values stand in,
// such as level -1.
std::string WebGame::describe() const {
  pf::World& w = game_->world();
  std::ostringstream s;
  const DataHolder* d = DataHolder::instance.get();
  const pf::GameObject* chooser = w.findByName("Language Panel");
  const Controls* c = w.findOne<Controls>();
  s << "{\"scene\":" << w.sceneIndex() << ",\"level\":" << (d ? d->levelID : -1)
    << ",\"chooser\":" << (chooser && chooser->activeInHierarchy() ? "true" : "false")
    << ",\"prompt\":" << (d && d->ratingBrake ? "true" : "false")
    << ",\"soundOff\":" << (d && d->soundOff ? "true" : "false")
    << ",\"rest\":" << (c && c->atRest() ? "true" : "false") << ",\"looping\":" << (looping_ ? "true" : "false")
    << ",\"painted\":" << painted_ << ",\"notices\":" << notices_ << ",\"notice\":" << quoted(lastNotice_)
    << ",\"quitted\":" << (game_->quitted() ? "true" : "false");
  // The board is left out when levelID names no level of the pack.
  if (d && d->levelID >= 0 && d->levelID < static_cast<int>(levels_.size()))
    s << ",\"board\":" << quoted(boardText(w, levels_[static_cast<size_t>(d->levelID)]));
  s << ",\"buttons\":[";
  // Where each button on screen is, in the page's pixels.
  const pf::LayoutFit fit = pf::fitLayout(static_cast<float>(width_), static_cast<float>(height_));
  // The fit gives canvas pixels; these factors turn them back into the page's, by 360 / 1080 = 1/3
  // on a screen of ratio 3.
  const double kx = cssW_ / width_, ky = cssH_ / height_;
  bool first = true;
  for (pf::Button* b : w.findAll<pf::Button>()) {
    const pf::ScreenRect r = fit.toScreen(b->rect);
    s << (first ? "" : ",") << "{\"name\":" << quoted(b->gameObject().name) << ",\"x\":" << r.x * kx
      << ",\"y\":" << r.y * ky << ",\"w\":" << r.w * kx << ",\"h\":" << r.h * ky << "}";
    first = false;
  }
  // The texts painted last, each with the size and the lines it was drawn in.
  s << "],\"texts\":[";
  first = true;
  // pixelSize is what the run asked for and size what it was drawn at, so the two show how far a
  // text shrank.
  for (const GlPainter::Painted& p : painter_->paintedTexts()) {
    s << (first ? "" : ",") << "{\"source\":" << quoted(p.run->source) << ",\"group\":" << quoted(p.run->sizeGroup)
      << ",\"text\":" << quoted(p.run->text) << ",\"pixelSize\":" << std::lround(p.run->pixelSize)
      << ",\"wrap\":" << (p.run->wrap ? "true" : "false") << ",\"box\":[" << static_cast<int>(p.run->box.w) << ","
      << static_cast<int>(p.run->box.h) << "],\"size\":" << p.size
      << ",\"fits\":" << (p.picture->fits ? "true" : "false") << ",\"lines\":[";
    for (size_t i = 0; i < p.picture->lines.size(); ++i) s << (i ? "," : "") << quoted(p.picture->lines[i]);
    s << "]}";
    first = false;
  }
  s << "]}";
  return s.str();
}

}  // namespace tomeli::web
