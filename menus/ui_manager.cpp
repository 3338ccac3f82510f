#include "menus/ui_manager.h"

#include "board/game_manager.h"

namespace tomeli {

void UI_Manager::AssignColors() {
  _game = world().findOne<GameManager>();
  if (!_game) return;
  for (auto& img : images)
    if (img) img->color = _game->connectorColor;
}

}  // namespace tomeli
