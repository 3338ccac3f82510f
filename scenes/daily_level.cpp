/*
 * Hands the source's level to the loader as a side level; the flag, set before loading starts,
 * stays true until one of the two identical callbacks clears it.
 */
#include "scenes/daily_level.h"

#include "progress/level_loader.h"
#include "scenes/level_builder.h"

namespace tomeli {

bool DailyLevel::Play() {
  const LevelDesc* level = source ? source->level() : nullptr;
  if (!level || !loader) return false;
  playing_ = true;
  auto done = [this] {
    playing_ = false;
    ShowStatus();
  };
  loader->LoadSideLevel(levelTemplate(*level), done, done);
  return true;
}

void DailyLevel::ShowStatus() {
  if (status && source) status->text = source->status();
}

void DailyLevel::update() {
  if (source) source->tick();
}

}  // namespace tomeli
