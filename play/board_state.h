// A level's state at rest: everything that decides later swipes, saved from the live
// components and put back on them. The solver steps between states this way.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace pf {
class MeshRenderer;
class World;
}

namespace tomeli {

class Session;
class Controls;
class GameManager;
class Movement;
class ColorGrabber;
class Rotator;
class RotatorArm;
class TargetPoint;
class Portal;
class MoveCube;

struct BoardState {
  std::vector<pf::Vec3> blocks;      // world positions, by block
  std::vector<bool> charged;         // charge markers lit, by block
  std::vector<pf::Color> paths;      // gate colours, by path
  std::vector<pf::Color> changers;   // held colours, by changer
  std::vector<int> changerHolding;   // block index or -1
  std::vector<pf::Quat> rotations, targets;  // by rotator
  std::vector<bool> armed;           // by arm
  std::vector<bool> targetSet;       // by target
  std::vector<std::vector<int>> targetInside;  // matching blocks in each target's volume
  std::vector<int> doorBlock;        // block registered on a door, or -1
  std::vector<uint8_t> doorFlags;    // hasBlock | ignore << 1
  std::vector<pf::Vec3> cubes;
};

// The live level's components, found once, in creation order.
class Board {
 public:
  explicit Board(Session& s);
  // The level on the board of any running game (one level live at a time).
  explicit Board(pf::World& w);
  bool valid() const { return controls_ && game_; }
  BoardState save() const;
  // The same into `s`, reusing its room: a search that keeps only new states allocates
  // nothing for the others.
  void saveInto(BoardState& s) const;
  // Puts a state back at rest; the trigger volumes take their contacts as they stand.
  void restore(const BoardState& s) const;
  // The state was saved from this level: one entry for each of its pieces.
  bool fits(const BoardState& s) const;
  // Equal for states that the game cannot tell apart (blocks of one colour swap freely).
  std::string key(const BoardState& s) const;

 private:
  int blockIndex(const void* object) const;
  pf::World* world_;
  Controls* controls_ = nullptr;
  GameManager* game_ = nullptr;
  std::vector<Movement*> blocks_;
  std::vector<pf::MeshRenderer*> paths_, rims_;
  std::vector<ColorGrabber*> changers_;
  std::vector<Rotator*> rotators_;
  std::vector<RotatorArm*> arms_;
  std::vector<TargetPoint*> targets_;
  std::vector<Portal*> doors_;
  std::vector<MoveCube*> cubes_;
};

}  // namespace tomeli
