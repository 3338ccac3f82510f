// The level's game manager: paints the level's palette when it is created, and clears the
// level once every target holds a block of its colour.
#pragma once
#include <vector>

#include "platform/render.h"
#include "platform/world.h"

namespace tomeli {

class TargetPoint;

class GameManager : public pf::Component {
 public:
  std::vector<pf::MaterialPtr> materials;
  std::vector<pf::Color> levelColors;
  std::vector<pf::Ref<TargetPoint>> targets;
  pf::Color baseColor{};
  pf::MaterialPtr baseMat;
  pf::Color connectorColor{};
  pf::MaterialPtr connectorMat;
  int targetSetCount = 0;
  bool win = false;
  pf::Ref<pf::GameObject> fadeIn;

  void CheckWin();
  // Design-time commands ("Save Colors", "Get Targets").
  void SaveLevelColors();
  void GetTargets();

 protected:
  void onCreate() override;

 private:
  int CountSet();
  void CrossCheckWin();
  void LevelClear();
  void PlayWinSFX();
  void StartTransition();
  void LoadNextLevel();
};

}  // namespace tomeli
