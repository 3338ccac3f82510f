#include "app/terminal/game_driver.h"

#include <algorithm>

#include "play/session.h"
#include "board/controls.h"
#include "play/play_layer.h"
#include "platform/audio.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "scenes/labels.h"

namespace tomeli::term {

GameDriver::GameDriver(GameSetup setup, const std::string& dataDir) : setup_(setup) {
  world_.services().persistentDataPath = dataDir;
  world_.services().dataPath = dataDir;
  // What the platform was asked to do outside the game shows on the status line.
  world_.recorder().listener = [this](const pf::Event& e) {
    if (e.kind == "open")
      notice_ = "opened " + e.detail;
    else if (e.kind == "share")
      notice_ = "shared: " + e.detail.substr(0, e.detail.find(" | "));
  };
  addPlayScenes(world_, std::move(setup));
  world_.loadSceneNow(0);
}

GameDriver::~GameDriver() { world_.recorder().listener = nullptr; }

void GameDriver::queueTouch(pf::TouchPhase phase, pf::Vec2 at) {
  // Only the latest position of a drag matters.
  if (phase == pf::TouchPhase::moved && !queue_.empty() && !queue_.back().isKey &&
      queue_.back().touch.phase == pf::TouchPhase::moved) {
    queue_.back().touch.position = at;
    return;
  }
  Pending p;
  p.touch = {0, phase, at};
  queue_.push_back(p);
}

pf::Vec2 GameDriver::pixelsAt(int col, int row) const {
  const Layout& l = frame_.layout;
  if (l.board.contains(col, row)) {
    // On the board a cell is square: two characters across, one row down.
    const float k = frame_.pixelsPerCell;
    return frame_.boardCentre + pf::Vec2{static_cast<float>((col + 0.5 - frame_.boardCentreCol) / 2 * k),
                                         static_cast<float>(-(row + 0.5 - frame_.boardCentreRow) * k)};
  }
  return l.toPixels(col + 0.5, row + 0.5);
}

pf::Vec2 GameDriver::dragPixels(int col, int row) const {
  const float k = frame_.pixelsPerCell;
  return dragFrom_ + pf::Vec2{static_cast<float>(col - dragCol_) / 2 * k, -static_cast<float>(row - dragRow_) * k};
}

void GameDriver::moveFocus(int step) {
  const auto stops = frame_.tabStops();
  if (stops.empty()) {
    focus_.reset();
    return;
  }
  const int n = static_cast<int>(stops.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (stops[static_cast<size_t>(i)]->button == focus_) at = i;
  const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  focus_ = stops[static_cast<size_t>(next)]->button;
}

void GameDriver::handle(const InputEvent& e) {
  using K = InputEvent::Kind;
  notice_.clear();
  const bool shown = frame_.layout.mode != Layout::Mode::tooSmall;
  const bool room = queue_.size() + 2 <= kMaxQueuedInput;
  switch (e.kind) {
    case K::swipe: {
      // A touch that begins at the board's centre and ends a few cells away.
      if (!shown || !room) return;
      const float d = std::min(kKeySwipeCells * frame_.pixelsPerCell, kMaxKeySwipePixels);
      queueTouch(pf::TouchPhase::began, frame_.boardCentre);
      queueTouch(pf::TouchPhase::ended, frame_.boardCentre + swipeDelta(e.dir, d));
      return;
    }
    case K::focusNext: moveFocus(+1); return;
    case K::focusPrevious: moveFocus(-1); return;
    case K::activate: {
      // Enter before any Tab shows where the focus starts.
      if (!focus_) {
        moveFocus(+1);
        return;
      }
      if (!room) return;
      for (const ButtonSpot* s : frame_.tabStops())
        if (s->button == focus_) {
          queueTouch(pf::TouchPhase::began, s->centre);
          queueTouch(pf::TouchPhase::ended, s->centre);
        }
      return;
    }
    case K::back: {
      if (!room) return;
      Pending p;
      p.isKey = true;
      p.key = pf::Key::Escape;
      queue_.push_back(p);
      return;
    }
    case K::quit: quitKey_ = true; return;
    case K::undo:
    case K::restart:
    case K::hint:
      // The play layer waits for the board to rest on its own.
      if (PlayLayer* p = world_.findOne<PlayLayer>()) {
        if (e.kind == K::undo) p->Undo();
        if (e.kind == K::restart) p->Restart();
        if (e.kind == K::hint) p->Hint();
      }
      return;
    case K::redraw: return;
    case K::mousePress: {
      if (!shown || !room) return;
      const ButtonSpot* spot = frame_.buttonAt(e.x, e.y);
      dragFrom_ = spot ? spot->centre : pixelsAt(e.x, e.y);
      dragAt_ = dragFrom_;
      dragCol_ = e.x;
      dragRow_ = e.y;
      dragging_ = true;
      queueTouch(pf::TouchPhase::began, dragFrom_);
      return;
    }
    case K::mouseDrag:
      if (!dragging_ || !room) return;
      dragAt_ = dragPixels(e.x, e.y);
      queueTouch(pf::TouchPhase::moved, dragAt_);
      return;
    case K::mouseRelease:
      if (!dragging_) return;
      dragging_ = false;
      // The end of a touch is queued even when input is piling up, or the touch never ends.
      queueTouch(pf::TouchPhase::ended, dragPixels(e.x, e.y));
      return;
  }
}

void GameDriver::step() {
  // Objects made in a busy frame start in the next one: a frame or two more look at them.
  grace_ = (!queue_.empty() || busyNow()) ? kGraceFrames : std::max(0, grace_ - 1);
  if (!queue_.empty()) {
    const Pending p = queue_.front();
    queue_.pop_front();
    if (p.isKey)
      world_.input().pressKey(p.key);
    else
      world_.input().setTouches({p.touch});
  } else if (dragging_) {
    // A finger held still is still on the screen.
    world_.input().setTouches({{0, pf::TouchPhase::stationary, dragAt_}});
  }
  world_.step(kFrameTime);
  ++frames_;
  takeProgressNotices();
  if (world_.services().quitRequested()) quitAsked_ = true;
}

void GameDriver::takeProgressNotices() {
  DataHolder* data = DataHolder::instance.get();
  if (!data) return;
  for (std::string key = data->takeNotice(); !key.empty(); key = data->takeNotice()) {
    progressNotice_ = withLineBreaks(label(key).of(data->languageID));
    std::replace(progressNotice_.begin(), progressNotice_.end(), '\n', ' ');
    progressNoticeUntil_ = world_.time() + kProgressNoticeSeconds;
  }
}

bool GameDriver::busy() const { return grace_ > 0 || busyNow(); }

bool GameDriver::busyNow() const {
  if (!queue_.empty() || !world_.idle()) return true;
  if (const Controls* c = world_.findOne<Controls>(); c && !c->atRest()) return true;
  if (const PlayLayer* p = world_.findOne<PlayLayer>(); p && p->busy()) return true;
  // A sound still playing holds its player, as it would with time running.
  for (const pf::AudioSource* a : world_.findAll<pf::AudioSource>())
    if (!a->loop && a->isPlaying()) return true;
  return false;
}

void GameDriver::finish() {
  if (finished_) return;
  finished_ = true;
  world_.notifyQuit();
  takeProgressNotices();
}

std::string GameDriver::statusLeft() {
  DataHolder* data = DataHolder::instance.get();
  if (!world_.findOne<LevelLoader>() || !data) return "TOMELI";
  return levelHeading(setup_.levels, data->levelID, data->languageID);
}

std::string GameDriver::statusRight() const {
  if (!progressNotice_.empty() && world_.time() < progressNoticeUntil_) return progressNotice_;
  if (!notice_.empty()) return notice_;
  return "arrows/WASD swipe  z undo  r restart  h hint  Tab Enter  Esc back  q quit";
}

void GameDriver::draw(CellBuffer& out) {
  ViewOptions opt;
  opt.statusLeft = statusLeft();
  opt.statusRight = statusRight();
  opt.focus = focus_.get();
  frame_ = drawScene(world_, out, opt);
  if (!focus_) return;
  // The focused button went away or is covered (a panel opened or closed): the focus
  // moves to the first button of what is on top now.
  const auto stops = frame_.tabStops();
  const bool present =
      std::any_of(stops.begin(), stops.end(), [&](const ButtonSpot* s) { return s->button == focus_; });
  if (present) return;
  focus_ = stops.empty() ? pf::Ref<pf::Button>() : stops.front()->button;
  opt.focus = focus_.get();
  frame_ = drawScene(world_, out, opt);
}

}  // namespace tomeli::term
