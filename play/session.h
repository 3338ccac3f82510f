// A headless game on the deterministic frame loop at a fixed step: levels built by the real
// builder, swipes fed as touches through the touch recogniser. The command-line tool, the
// tests and the solver all play through this.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "board/directions.h"
#include "platform/world.h"
#include "scenes/level_text.h"

namespace tomeli {

class Controls;
class GameManager;
class TempFolder;
class DataHolder;
class AudioManager;
class HapticEffects;
class GameCenter;

inline constexpr float kFrameTime = 1.0f / 60.0f;

class Session {
 public:
  // Plays `levels` in order; saves go to `dataDir` (a fresh temporary folder when empty,
  // removed again with the session).
  explicit Session(std::vector<LevelDesc> levels, std::string dataDir = {});
  ~Session();

  pf::World& world() { return world_; }
  Controls* controls() const;  // of the level on the board
  GameManager* game() const;

  void step(int frames = 1);
  // Feeds a swipe as a touch that begins at the screen's centre and ends 200 pixels away:
  // two frames (began, ended).
  void swipe(Directions d);
  // Steps until the board is fully at rest (nothing travelling, no routine, delayed call or
  // tween pending, no device flag) or the level is won; false if `maxSeconds` pass first.
  bool settle(double maxSeconds = 30);
  bool won() const;

  const std::vector<LevelDesc>& levels() const { return levels_; }

 private:
  // The single instances (state, sound pool, haptics) are one a thread. A session built
  // where a game's are in place keeps its own and puts them in place only while its world is
  // built or steps, so that it runs beside that game (a hint found in slices) without
  // touching the game's progress or playing its sounds. Alone on its thread, its own stay.
  struct Instances {
    pf::Ref<DataHolder> data;
    pf::Ref<AudioManager> audio;
    pf::Ref<HapticEffects> haptics;
    pf::Ref<GameCenter> center;
  };
  class InPlace;

  std::unique_ptr<TempFolder> scratch_;  // the save folder when none was given; outlives the world
  pf::World world_;
  std::vector<LevelDesc> levels_;
  Instances own_;
  bool beside_ = false;
};

// A drag of `length` pixels in a swipe's direction (screen y grows upwards).
pf::Vec2 swipeDelta(Directions d, float length);

// 'R', 'L', 'U', 'D' (either case) to a direction; false for anything else.
bool swipeFromChar(char c, Directions& out);
char swipeChar(Directions d);

}  // namespace tomeli
