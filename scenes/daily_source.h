// What the game scene needs of the daily puzzle, installed by the play layer (which makes the
// level; the play layer's records keep its best), so that the scene's Daily button reaches it
// without an arrow pointing up.
#pragma once
#include <string>

#include "scenes/level_text.h"

namespace tomeli {

class DailySource {
 public:
  virtual ~DailySource() = default;
  // Called once a frame: work on the day's level where there is no thread to do it.
  virtual void tick() {}
  // The day's level once it is ready, else none.
  virtual const LevelDesc* level() = 0;
  // The day the level is for ("2026-12-24"), which keys its record.
  virtual std::string day() const = 0;
  // One line for the menu: the date, and the best count with its mark once cleared.
  virtual std::string status() = 0;
};

}  // namespace tomeli
