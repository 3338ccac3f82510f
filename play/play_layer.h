// What wraps a running game: the level's history of rest states for undo and restart, the
// swipe counter against par, the hint, level select, the colour marks and the player's
// records. Front-ends and the command-line tool install it with the game's scenes; the
// scene's buttons reach it through the PlayLink it fills.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "board/directions.h"
#include "platform/world.h"
#include "play/board_state.h"
#include "play/hint_search.h"
#include "play/records.h"
#include "scenes/daily_source.h"
#include "scenes/game_scenes.h"
#include "scenes/play_link.h"

namespace tomeli {

class LevelLoader;
class Controls;

struct PlayOptions {
  HintSearch::Mode hints = HintSearch::Mode::thread;  // now: headless runs, the same every time
};

class PlayLayer : public pf::Component, public PlayActions {
 public:
  std::vector<LevelDesc> levels;
  PlayOptions options;
  std::shared_ptr<DailySource> daily;  // the day's level while the loader shows it aside

  // Each waits until the board is at rest, and is dropped if the level clears first.
  void Undo() override;
  void Restart() override;
  void Hint() override;
  void SelectLevel(int index) override;
  void ToggleMarks() override;

  int swipes() const { return swipes_; }
  size_t undoDepth() const { return history_.size(); }
  // Undo reaches this many swipes back; older steps go, so a level played for hours stays
  // in constant memory.
  static constexpr size_t kMaxUndo = 1000;
  const Records& records() const { return records_; }
  bool waiting() const { return pending_ != Pending::none || search_.running(); }
  // Something of its own will change without new input: a front-end keeps stepping frames.
  bool busy() const { return waiting() || world().time() < messageUntil_; }
  // What the last action did, in words, for scripts and tests.
  const std::string& lastAction() const { return lastAction_; }
  // The direction the hint hand shows, if it shows.
  bool hintShown(Directions& d) const;
  // "5 / par 7" and the marks, as the counter shows them.
  std::string counterText() const;

 protected:
  void start() override;
  void update() override;

 private:
  enum class Pending { none, undo, restart, hint };
  struct Step {
    BoardState state;
    int swipes = 0;
  };
  void onLevelBuilt();
  bool onSideLevel() const;
  void attach();  // to the level's components once they have started
  void onMove();
  void remember(Step s);
  void onWin();
  bool atRest() const;
  void run(Pending p);
  void restore(const Step& s);
  void showHint(Directions d);
  void hideHint();
  void say(const std::string& labelKey);
  void refreshControls();
  bool panelOpen_ = false;  // the level panel was open in the last refresh
  void applyMarks();
  int levelIndex() const;
  const LevelDesc* level() const;

  pf::Ref<LevelLoader> loader_;
  pf::Ref<PlayLink> link_;
  pf::Ref<pf::GameObject> level_;
  pf::Ref<Controls> controls_;
  std::unique_ptr<Board> board_;
  BoardState initial_;
  bool haveInitial_ = false;
  std::vector<Step> history_;
  int swipes_ = 0;
  bool winSeen_ = false, packDone_ = false;
  Pending pending_ = Pending::none;
  HintSearch search_;
  pf::Ref<pf::GameObject> hand_;
  Directions handDir_ = Directions::right;
  double messageUntil_ = 0;
  std::string lastAction_;
  Records records_;
  std::string folder_;
};

// Registers the game's scenes with the play layer installed in the game scene.
void addPlayScenes(pf::World& world, GameSetup setup, PlayOptions options = {});

}  // namespace tomeli
