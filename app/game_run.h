// The whole game headless, from the intro scene, driven by a script of inputs, printing
// with the time what the game does: scene loads, levels built, sounds, haptics, analytics,
// saves and their values, the rating prompt, opened addresses, shares and log lines.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/world.h"
#include "play/play_layer.h"
#include "scenes/game_scenes.h"

namespace tomeli {

class DataHolder;

// One running game on the deterministic loop.
class GameRun {
 public:
  // Saves go to `dataDir`; `out` (may be null) receives the report lines.
  GameRun(GameSetup setup, const std::string& dataDir, std::ostream* out, PlayOptions play = {});
  ~GameRun();

  pf::World& world() { return world_; }
  void step(int frames = 1);
  void wait(double seconds);
  void swipe(char direction);  // R, L, U, D
  // A player's tap on the named control's centre; false if no such control is on screen.
  bool tap(const std::string& name);
  // The names of the buttons on screen, in scene order, as tap takes them.
  std::vector<std::string> buttonsOnScreen() const;
  const GameSetup& setup() const { return setup_; }
  // "no control named 'X' on screen; the buttons there are: A, B, C"
  std::string noSuchButton(const std::string& name) const;
  void backKey();
  // Undo, restart, hint or select (`level` from 1), as their buttons ask the play layer;
  // steps until it has done it and reports what it did. False when there is no game scene.
  bool play(const std::string& what, int level = 0);
  void pause(bool paused);
  void quit();
  bool quitted() const { return quitted_; }
  // Steps until the board is at rest (or the level cleared), at most `seconds`.
  bool settle(double seconds = 30);
  int levelOnBoard() const;
  // What the game tells the player about their progress (a failed save, an unreadable
  // file), in their language, once each; the report prints it too.
  std::function<void(const std::string& text)> notice;

 private:
  void watch();
  void say(const std::string& what);
  pf::World world_;
  std::ostream* out_;
  // What was last seen, so that changes are reported once.
  size_t events_ = 0;
  int scenes_ = 0;
  const pf::GameObject* level_ = nullptr;
  int saves_ = 0;
  std::string keptAside_;
  bool prompt_ = false;
  bool quitted_ = false;
  GameSetup setup_;
};

// After the game has ended: when its last save failed, says so on `err` (where the
// progress should have gone and why not) and gives the exit status 1; otherwise 0.
int unsavedProgressStatus(std::ostream& err);

// tomeli run-script FILE [--data DIR] [--levels DIR]
int runScript(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tomeli
