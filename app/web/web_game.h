// The game in a browser page: the engine's touches from the page's touch, mouse and key
// events, one frame loop on requestAnimationFrame at the engine's fixed 1/60 s step that
// stops whenever nothing moves or the page is hidden, the draw list painted with WebGL,
// Web Audio, the browser's services, and the save folder kept in the browser's storage.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "app/web/gl_painter.h"
#include "app/web/web_storage.h"
#include "app/window/game_view.h"
#include "app/window/pointer_feed.h"

namespace tomeli::web {

class WebAudio;
class WebServices;

class WebGame {
 public:
  // Starts the game at its intro on the page's canvas; null when the canvas has no WebGL.
  static std::unique_ptr<WebGame> open(WebStorage& storage, const std::string& canvas);
  ~WebGame();

  // Starts the frame loop when it is stopped (input came, a notice is to be shown, ...).
  void wake();
  // The page was hidden (pause: the game saves) or shown again.
  void setVisible(bool visible);
  // The device back key (the browser's back, Android's back gesture, Escape).
  void backKey();
  // Shows a label in the player's language for a few seconds; `once` shows a key only once.
  void noticeLabel(const std::string& key, bool once);
  void notice(const std::string& text);
  // The state a test or a curious player reads: scene, level, prompt, buttons on screen,
  // the texts painted (size and lines).
  std::string describe() const;

 private:
  WebGame(WebStorage& storage, std::string canvas);
  static int onFrame(double now, void* self);
  bool frame(double nowMs);
  void step();
  void redraw();
  bool wantsFrames() const;
  void fitCanvas();
  void finish();
  void touch(int kind, long id, float cssX, float cssY);
  void arrow(pf::Key key, pf::Vec2 way);
  pf::Vec2 toLayout(float cssX, float cssY) const;
  void installInput();
  void prepareSounds();

  WebStorage& storage_;
  std::string canvas_;
  std::vector<LevelDesc> levels_;
  std::unique_ptr<GameRun> game_;
  std::unique_ptr<GlPainter> painter_;
  WebAudio* audio_ = nullptr;  // owned by the world
  window::GameView view_;
  window::PointerFeed feed_;
  pf::DrawList list_;
  std::vector<pf::Key> keys_;
  std::set<std::string> told_;
  std::string lastNotice_;
  int notices_ = 0;
  int width_ = 1, height_ = 1;  // the canvas's pixels
  double cssW_ = 1, cssH_ = 1;
  bool looping_ = false, visible_ = true, needRedraw_ = true, mouseDown_ = false, finished_ = false;
  double last_ = -1, owed_ = 0;
  int quietFrames_ = 0, saves_ = -1, painted_ = 0;
};

}  // namespace tomeli::web
