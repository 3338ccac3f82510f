/*
 * Plays levels on a world that moves only when stepped. The constructor builds the board scene,
 * swipe feeds it a touch, and settle steps it until the board rests or is won. Controls and game
 * manager are looked up afresh on each call and may be null.
 */
#include "app/session.h"

#include "app/temp_folder.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "scenes/board_scene.h"
#include "scenes/level_builder.h"

namespace tomeli {

Session::Session(std::vector<LevelDesc> levels, std::string dataDir) : levels_(std::move(levels)) {
  // scratch_ owns the temporary folder, keeping it for as long as the session lives.
  if (dataDir.empty()) {
    scratch_ = std::make_unique<TempFolder>();
    dataDir = scratch_->path();
  }
  world_.services().persistentDataPath = dataDir;
  std::vector<pf::Prefab> templates;
  for (const LevelDesc& l : levels_) templates.push_back(levelTemplate(l));
  buildBoardScene(world_, std::move(templates));
}

Session::~Session() = default;

Controls* Session::controls() const { return world_.findOne<Controls>(); }
GameManager* Session::game() const { return world_.findOne<GameManager>(); }

void Session::step(int frames) {
  for (int i = 0; i < frames; ++i) world_.step(kFrameTime);
}

// Takes two frames, one for the touch's start and one for its end: a right swipe goes from (270,
// 480) to (470, 480).
void Session::swipe(Directions d) {
  const pf::Vec2 centre{270, 480};
  pf::Vec2 delta;
  switch (d) {
    case Directions::right: delta = {200, 0}; break;
    case Directions::left: delta = {-200, 0}; break;
    case Directions::up: delta = {0, 200}; break;
    case Directions::down: delta = {0, -200}; break;
  }
  world_.input().setTouches({{0, pf::TouchPhase::began, centre}});
  step();
  world_.input().setTouches({{0, pf::TouchPhase::ended, centre + delta}});
  step();
}

bool Session::won() const {
  GameManager* g = game();
  return g && g->win;
}

// The limit is in game time, not real time. A win counts as settled even while things still move;
// false means time ran out.
bool Session::settle(double maxSeconds) {
  const double until = world_.time() + maxSeconds;
  while (world_.time() < until) {
    if (won()) return true;
    Controls* c = controls();
    if (c && c->atRest() && world_.idle()) return true;
    step();
  }
  return false;
}

// Leaves `out` unchanged for any other character.
bool swipeFromChar(char c, Directions& out) {
  switch (c) {
    case 'R': case 'r': out = Directions::right; return true;
    case 'L': case 'l': out = Directions::left; return true;
    case 'U': case 'u': out = Directions::up; return true;
    case 'D': case 'd': out = Directions::down; return true;
  }
  return false;
}

char swipeChar(Directions d) {
  switch (d) {
    case Directions::right: return 'R';
    case Directions::left: return 'L';
    case Directions::up: return 'U';
    case Directions::down: return 'D';
  }
  return '?';
}

}  // namespace tomeli
