// A block: resolves where its slide ends with one ray, travels there, and carries the
// visual effects (arrival punch, shake, charge marker, celebration, shrink and expand) on
// its visible child, never on its own transform.
#pragma once
#include <vector>

#include "board/directions.h"
#include "platform/render.h"
#include "platform/world.h"

namespace tomeli {

class Controls;
class GameManager;

// A colour path's gate colour: the material of its mesh, read anew each time (changers
// repaint paths during play).
pf::Color pathColor(const pf::Transform& path);

class Movement : public pf::Component {
 public:
 private:
  float speed = 20;

 public:
  pf::Vec3 position{};
  pf::Ref<pf::Transform> targetWall, firstBlocker, firstColorPath;
  int blocksCount = 0;
  // Filled and used within one resolution.
  std::vector<pf::Transform*> walls, blocks, tempBlocks, blockers, colorPaths;
  pf::Ref<pf::MeshRenderer> myMesh;
  pf::Color myColor{0, 0, 0, 0};

 private:
  Directions _direction = Directions::right;

 public:
  pf::Ref<pf::Transform> myBlock;
  pf::Ref<pf::GameObject> chargeDot;

 private:
  bool wait = false;

 public:
  pf::Ref<GameManager> _game;
  pf::Ref<Controls> _control;

 private:
  pf::Vec3 myBlockScale{};

 public:
  bool isMovable = false;
  float shakeStrength = 0.1f;
  float shakeDecay = 0.005f;

 private:
  float shake_intensity = 0;
  pf::Vec3 originPosition{};
  pf::Quat originRotation{};
  bool isShaking = false;
  unsigned long long moveFrame_ = 0;
  std::vector<pf::RayHit> hits_;  // the last ray's hits, kept so a ray allocates nothing

 public:
  void MoveRight() { Resolve(Directions::right); }
  void MoveLeft() { Resolve(Directions::left); }
  void MoveUp() { Resolve(Directions::up); }
  void MoveDown() { Resolve(Directions::down); }
  void Move();
  void BlockedEffect() { Shake(); }
  void Shake();
  void Charge();
  void Disharge();
  void WinJump();
  void Shrink();
  void Expand();

  // Read-outs for tests and front-ends.
  bool travelling() const { return wait; }
  float travelSpeed() const { return speed; }
  bool shaking() const { return isShaking; }
  Directions direction() const { return _direction; }

 protected:
  void start() override;
  void onDisable() override;
  void update() override;

 private:
  void Resolve(Directions d);
  void CannotMove();
  void MovedEffect();
  pf::Routine ShakeIt();
  void ShakingStopped();
  void Celibrate();
};

}  // namespace tomeli
