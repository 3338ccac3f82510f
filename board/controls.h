// The coordinator of one level's board: reads the swipe, opens a move cycle, and decides
// whether the blocks move or all shake once every block has reported.
#pragma once
#include <vector>

#include "board/directions.h"
#include "platform/event.h"
#include "platform/world.h"

namespace tomeli {

class Movement;
class GameManager;
class DesignEffects;
class DataHolder;

class Controls : public pf::Component {
 public:
  std::vector<pf::Ref<Movement>> blocks;
  pf::Ref<GameManager> _game;
  pf::Ref<DesignEffects> _design;
  bool rotating = false;
  bool teleporting = false;
  pf::Signal leftSwipe, upSwipe, downSwipe, swiped, move, blocked, rightSwipe;
  bool hasRotator = false;
  int steadyBlocks = 0;
  int readyToMoveBlocks = 0;
  int cantMove = 0;
  pf::Vec2 firstPressPos, secondPressPos, currentSwipe;
  float x = 0, y = 0;
  pf::Ref<pf::GameObject> rightSwipeHandTut, upSwipeHandTut;
  bool creditScreen = false;
  pf::Ref<DataHolder> _data;

  void TouchSwipe();
  void SwipePC();
  void MoveRight() { Open(Directions::right); }
  void MoveLeft() { Open(Directions::left); }
  void MoveUp() { Open(Directions::up); }
  void MoveDown() { Open(Directions::down); }
  void ReadyToMove();

  int blockCount() const { return static_cast<int>(blocks.size()); }
  // Every block steady and no device busy: the next swipe would be read.
  bool atRest() const { return steadyBlocks == blockCount() && !rotating && !teleporting; }

 protected:
  void start() override;
  void update() override;

 private:
  void Open(Directions d);
};

}  // namespace tomeli
