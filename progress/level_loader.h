// Puts a level on the board: builds the template of the current level index, replaces it
// on next and previous, raises the highest reached level, and saves after every change.
#pragma once
#include <functional>
#include <vector>

#include "platform/ui.h"
#include "platform/world.h"

namespace tomeli {

class DataHolder;
class UI_Manager;

class LevelLoader : public pf::Component {
 public:
  std::vector<pf::Prefab> levels;
  pf::Ref<UI_Manager> ui_Manager;
  pf::Ref<pf::Button> nextButton;
  pf::Ref<pf::Button> previousButton;
  pf::Ref<pf::GameObject> currentLevel;
  pf::Ref<DataHolder> _data;

  void LoadNextLevel();
  void LoadPreviousLevel();
  // The level after the one just cleared counts as reached from the moment of the clear,
  // and the file says so at once: a button, a quit or a kill in the seconds before the
  // next level is built loses nothing. The game manager calls it when its level clears.
  void RecordClear();
  void CreditScreenOn();
  void CreditScreenOff();
  // A level from outside the sequence (the daily puzzle) in place of the current one. Its
  // clear, or the next or previous button, brings the current level back without moving on
  // and without saving; then `onClear` runs after a clear, `onLeave` otherwise.
  void LoadSideLevel(const pf::Prefab& level, std::function<void()> onClear, std::function<void()> onLeave);
  bool sideLevel() const { return side_; }

 protected:
  void start() override;

 private:
  void CheckButtonStatus();
  void Build();
  void LeaveSideLevel();
  bool side_ = false;
  std::function<void()> onSideClear_, onSideLeave_;
};

}  // namespace tomeli
