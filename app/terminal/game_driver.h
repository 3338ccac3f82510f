// The whole game from the intro scene, fed with the player's intents and drawn into cells:
// everything of the terminal front-end but the terminal itself, so that tests drive it
// frame by frame. Swipes go in as touches through the game's own touch recogniser, taps on
// the controls as touches through its event system, Esc as the back key.
#pragma once
#include <deque>
#include <string>

#include "app/terminal/keys.h"
#include "app/terminal/screen.h"
#include "app/terminal/view.h"
#include "platform/world.h"
#include "scenes/game_scenes.h"

namespace tomeli::term {

// How far a keyboard swipe drags from the board's centre: a few cells, and never so far
// that it ends on a control (the board's band is 610 pixels tall).
inline constexpr float kKeySwipeCells = 3;
inline constexpr float kMaxKeySwipePixels = 120;
// Input waiting for its frame is capped; beyond it a held key's repeats are dropped.
inline constexpr size_t kMaxQueuedInput = 32;

class GameDriver {
 public:
  // Saves go to `dataDir`.
  GameDriver(GameSetup setup, const std::string& dataDir);
  ~GameDriver();
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  pf::World& world() { return world_; }

  // Takes one intent, as the player sees the screen that draw() last made.
  void handle(const InputEvent& e);
  // One frame at the fixed 1/60 s, fed with the next waiting touch or key, if any.
  void step();
  // Stepping on would change something even without new input: something moves, waits
  // for its time, sounds, or input waits for its frame. When not busy the loop may sleep
  // until the next input, skipping frames in which nothing would happen.
  bool busy() const;
  // q was pressed, or the game asked to quit (the back key with nothing registered).
  bool quitting() const { return quitKey_ || quitAsked_; }
  // The quit notification, once: the game saves.
  void finish();

  // Draws the scene for `out`'s size; clicks and Tab refer to what was drawn last.
  void draw(CellBuffer& out);
  const ViewFrame& frame() const { return frame_; }
  const pf::Button* focus() const { return focus_.get(); }
  unsigned long long framesStepped() const { return frames_; }
  const GameSetup& setup() const { return setup_; }

  std::string statusLeft();
  std::string statusRight() const;
  // How long a notice about the player's progress stays on the status line, in game time.
  static constexpr double kProgressNoticeSeconds = 6;

 private:
  struct Pending {
    bool isKey = false;
    pf::Touch touch;
    pf::Key key = pf::Key::Escape;
  };
  void queueTouch(pf::TouchPhase phase, pf::Vec2 at);
  void moveFocus(int step);
  pf::Vec2 pixelsAt(int col, int row) const;
  pf::Vec2 dragPixels(int col, int row) const;
  bool busyNow() const;

  pf::World world_;
  GameSetup setup_;
  ViewFrame frame_;
  std::deque<Pending> queue_;
  pf::Ref<pf::Button> focus_;
  bool quitKey_ = false, quitAsked_ = false, finished_ = false;
  // A mouse drag: where it began on the terminal and on the screen.
  bool dragging_ = false;
  int dragCol_ = 0, dragRow_ = 0;
  pf::Vec2 dragFrom_{}, dragAt_{};
  std::string notice_;
  // What the game told about the player's progress, on the status line for a while.
  std::string progressNotice_;
  double progressNoticeUntil_ = 0;
  void takeProgressNotices();
  unsigned long long frames_ = 0;
  static constexpr int kGraceFrames = 2;
  int grace_ = kGraceFrames;  // the scene just loaded starts in the first frames
};

}  // namespace tomeli::term
