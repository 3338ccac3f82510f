#include "scenes/daily_level.h"

#include "board/controls.h"
#include "progress/level_loader.h"
#include "scenes/level_builder.h"

namespace tomeli {

bool DailyLevel::Play() {
  const LevelDesc* level = source ? source->level() : nullptr;
  if (!level || !loader) return false;
  swipes = 0;
  playing_ = true;
  loader->LoadSideLevel(levelTemplate(*level), [this] {
    playing_ = false;
    if (source) source->cleared(swipes);
    ShowStatus();
  }, [this] { playing_ = false; });
  // Every accepted swipe ends in a move or a shake.
  if (Controls* c = world().findOne<Controls>()) {
    c->move.subscribe(this, "daily", [this] { ++swipes; });
    c->blocked.subscribe(this, "daily", [this] { ++swipes; });
  }
  return true;
}

void DailyLevel::ShowStatus() {
  if (status && source) status->text = source->status();
}

void DailyLevel::update() {
  if (source) source->tick();
}

}  // namespace tomeli
