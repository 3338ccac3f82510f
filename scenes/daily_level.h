// The Daily button's side of the game scene: puts the day's level on the board in place of
// the current one; its clear (counted and recorded by the play layer like any level's), or
// the next or previous button, brings the current level back without moving on.
#pragma once
#include <memory>

#include "platform/ui.h"
#include "platform/world.h"
#include "scenes/daily_source.h"

namespace tomeli {

class LevelLoader;

class DailyLevel : public pf::Component {
 public:
  std::shared_ptr<DailySource> source;
  pf::Ref<LevelLoader> loader;
  pf::Ref<pf::Text> status;  // the menu's line about the day

  // The Daily button: false while the level is still being made.
  bool Play();
  void ShowStatus();
  bool playing() const { return playing_; }

 protected:
  void update() override;

 private:
  bool playing_ = false;
};

}  // namespace tomeli
