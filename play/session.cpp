/*
 * Builds a board world from level descriptions and advances it one fixed frame at a time, turning
 * swipe directions into touch input. Building and stepping both run under a scope guard that
 * exchanges the thread's single instances when another game already holds them. Swiping and
 * settling go through the same step, so they get that exchange too.
 */
#include "play/session.h"

#include "play/temp_folder.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "feedback/audio_manager.h"
#include "feedback/haptic_effects.h"
#include "menus/services_links.h"
#include "progress/data_holder.h"
#include "scenes/board_scene.h"
#include "scenes/level_builder.h"

namespace tomeli {

class Session::InPlace {
 public:
  // Alone on its thread a session swaps nothing, and reads nothing: a step is called every frame.
  InPlace(Instances& own, bool swap) : own_(own), swap_(swap), saved_(swap ? current() : Instances{}) {
    // On the first use `own_` is empty, so this clears the slots and the world being built cannot
    // pick up the other game's instances.
    if (swap_) put(own_);
  }
  ~InPlace() {
    if (!swap_) return;
    // Read back before the others return, since the build or a step may have replaced an instance.
    own_ = current();
    put(saved_);
  }
  static bool anyInPlace() {
    const Instances i = current();
    return i.data || i.audio || i.haptics || i.center;
  }

 private:
  static Instances current() {
    return {DataHolder::instance, AudioManager::instance, HapticEffects::instance, GameCenter::instance};
  }
  static void put(const Instances& i) {
    DataHolder::instance = i.data;
    AudioManager::instance = i.audio;
    HapticEffects::instance = i.haptics;
    GameCenter::instance = i.center;
  }
  Instances& own_;
  bool swap_;
  Instances saved_;
};

Session::Session(std::vector<LevelDesc> levels, std::string dataDir) : levels_(std::move(levels)) {
  if (dataDir.empty()) {
    scratch_ = std::make_unique<TempFolder>();
    dataDir = scratch_->path();
  }
  world_.services().persistentDataPath = dataDir;
  std::vector<pf::Prefab> templates;
  for (const LevelDesc& l : levels_) templates.push_back(levelTemplate(l));
  // Must be asked before the build fills the slots, or a session alone on its thread would take
  // its own instances for another game's.
  beside_ = InPlace::anyInPlace();
  InPlace in(own_, beside_);
  buildBoardScene(world_, std::move(templates));
}

// Defined here because the header only forward-declares TempFolder, which the unique_ptr needs
// complete to delete.
Session::~Session() = default;

Controls* Session::controls() const { return world_.findOne<Controls>(); }
GameManager* Session::game() const { return world_.findOne<GameManager>(); }

void Session::step(int frames) {
  InPlace in(own_, beside_);
  for (int i = 0; i < frames; ++i) world_.step(kFrameTime);
}

void Session::swipe(Directions d) {
  const pf::Vec2 centre{270, 480};
  world_.input().setTouches({{0, pf::TouchPhase::began, centre}});
  step();
  // A swipe right goes from (270, 480) to (470, 480); each phase needs its own step to be seen.
  world_.input().setTouches({{0, pf::TouchPhase::ended, centre + swipeDelta(d, 200)}});
  step();
}

bool Session::won() const {
  GameManager* g = game();
  return g && g->win;
}

bool Session::settle(double maxSeconds) {
  // Counted in world time, so 30 seconds is about 1800 frames however fast they run. A board
  // without Controls runs to the limit.
  const double until = world_.time() + maxSeconds;
  while (world_.time() < until) {
    if (won()) return true;
    Controls* c = controls();
    if (c && c->atRest() && world_.idle()) return true;
    step();
  }
  return false;
}

pf::Vec2 swipeDelta(Directions d, float length) {
  switch (d) {
    case Directions::right: return {length, 0};
    case Directions::left: return {-length, 0};
    case Directions::up: return {0, length};
    case Directions::down: return {0, -length};
  }
  return {};
}

bool swipeFromChar(char c, Directions& out) {
  switch (c) {
    case 'R': case 'r': out = Directions::right; return true;
    case 'L': case 'l': out = Directions::left; return true;
    case 'U': case 'u': out = Directions::up; return true;
    case 'D': case 'd': out = Directions::down; return true;
  }
  // `out` keeps its earlier value here.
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
