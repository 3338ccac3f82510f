// The settings menu. Here so far: the tutorial tip and the menu images tinted with the
// level's connector colour; the toggles come with the menus.
#pragma once
#include <vector>

#include "platform/ui.h"
#include "platform/world.h"

namespace tomeli {

class GameManager;

class UI_Manager : public pf::Component {
 public:
  pf::Ref<pf::GameObject> tip;
  std::vector<pf::Ref<pf::Image>> images;
  pf::Ref<GameManager> _game;

  void AssignColors();
};

}  // namespace tomeli
