#include "progress/level_loader.h"

#include <algorithm>

#include "board/controls.h"
#include "board/game_manager.h"
#include "menus/ui_manager.h"
#include "progress/data_holder.h"

namespace tomeli {

void LevelLoader::start() {
  _data = DataHolder::instance;
  if (!_data || levels.empty()) return;
  // A save naming a level that no longer exists (levels removed since, or a damaged file)
  // would leave nothing to build: both indices come back into range, and the level on the
  // board never lies past the highest one reached.
  const int last = static_cast<int>(levels.size()) - 1;
  _data->levelID = std::clamp(_data->levelID, 0, last);
  _data->clearedLevels = std::clamp(_data->clearedLevels, 0, last);
  _data->clearedLevels = std::max(_data->clearedLevels, _data->levelID);
  Build();
  CheckButtonStatus();
}

// Build the current level, show the tip on level 0 only, tint the menus (steps 4 to 6).
void LevelLoader::Build() {
  const int id = _data->levelID;
  currentLevel = &world().instantiate(levels[static_cast<size_t>(id)], "Level " + std::to_string(id + 1));
  if (ui_Manager) {
    if (ui_Manager->tip) ui_Manager->tip->setActive(id == 0);
    ui_Manager->AssignColors();
  }
}

void LevelLoader::LoadNextLevel() {
  if (!_data || levels.empty()) return;
  if (side_) return LeaveSideLevel();
  _data->levelID += 1;
  if (_data->levelID >= static_cast<int>(levels.size())) _data->levelID = 0;
  // Gone before the new level exists: the menus search the scene for its game manager.
  if (currentLevel) world().destroy(*currentLevel);
  if (_data->clearedLevels < _data->levelID) {
    _data->clearedLevels = _data->levelID;
    _data->SyncCloud();
  }
  Build();
  _data->saveData();
  CheckButtonStatus();
}

void LevelLoader::LoadPreviousLevel() {
  if (!_data || levels.empty()) return;
  if (side_) return LeaveSideLevel();
  if (_data->levelID != 0)
    _data->levelID -= 1;
  else
    _data->levelID = _data->clearedLevels;
  if (currentLevel) world().destroy(*currentLevel);
  Build();
  _data->saveData();
  CheckButtonStatus();
}

void LevelLoader::LoadSideLevel(const pf::Prefab& level, std::function<void()> onClear, std::function<void()> onLeave) {
  if (!_data || levels.empty()) return;
  if (currentLevel) world().destroy(*currentLevel);
  currentLevel = &world().instantiate(level, "Side Level");
  if (ui_Manager) {
    if (ui_Manager->tip) ui_Manager->tip->setActive(false);
    ui_Manager->AssignColors();
  }
  side_ = true;
  onSideClear_ = std::move(onClear);
  onSideLeave_ = std::move(onLeave);
  // Both ways back stay open, whatever the sequence allows.
  if (nextButton) nextButton->interactable = true;
  if (previousButton) previousButton->interactable = true;
}

void LevelLoader::LeaveSideLevel() {
  const GameManager* game = world().findOne<GameManager>();
  const bool cleared = game && game->win;
  if (currentLevel) world().destroy(*currentLevel);
  side_ = false;
  Build();
  CheckButtonStatus();
  auto done = std::move(cleared ? onSideClear_ : onSideLeave_);
  onSideClear_ = onSideLeave_ = nullptr;
  if (done) done();
}

void LevelLoader::RecordClear() {
  // A level shown aside (the daily puzzle) is no step of the sequence.
  if (!_data || levels.empty() || side_) return;
  const int next = _data->levelID + 1 >= static_cast<int>(levels.size()) ? 0 : _data->levelID + 1;
  if (_data->clearedLevels >= next) return;
  _data->clearedLevels = next;
  _data->SyncCloud();
  _data->saveData();
  CheckButtonStatus();
}

void LevelLoader::CheckButtonStatus() {
  if (nextButton) nextButton->interactable = _data->clearedLevels != _data->levelID;
  if (previousButton) previousButton->interactable = _data->levelID != 0;
}

void LevelLoader::CreditScreenOn() {
  if (Controls* c = world().findOne<Controls>()) c->creditScreen = true;
}

void LevelLoader::CreditScreenOff() {
  if (Controls* c = world().findOne<Controls>()) c->creditScreen = false;
}

}  // namespace tomeli
