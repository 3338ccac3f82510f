// Tweens of a transform's local position, rotation and scale.
//
// Punches swing a value away from where it started and back: `vibrato` is oscillations per
// second, `elasticity` (0..1) how far each swing goes back past the start. A punch always ends
// exactly where it started. A jump moves to its end while hopping `jumps` times up to `power`
// above the straight line. "To" tweens ease out (quadratic). A tween ends with its object;
// its completion callback then never runs.
#pragma once
#include <functional>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace pf {

class Transform;

class Tweens {
 public:
  using Done = std::function<void()>;
  void punchPosition(Transform& t, Vec3 punch, float duration, float vibrato, float elasticity,
                     bool snapping = false, Done done = {});
  void punchScale(Transform& t, Vec3 punch, float duration, float vibrato, float elasticity, Done done = {});
  // Punch of the local rotation by Euler degrees.
  void punchRotation(Transform& t, Vec3 punchDegrees, float duration, float vibrato, float elasticity,
                     Done done = {});
  void localJump(Transform& t, Vec3 end, float power, int jumps, float duration, bool snapping = false,
                 Done done = {});
  void scaleTo(Transform& t, Vec3 end, float duration, Done done = {});
  void scaleXTo(Transform& t, float end, float duration, Done done = {});

  // Where nothing draws the world (a solver's mapping), a tween that can only change how
  // things look lands at once: one with no completion step, on a transform that carries no
  // collider. Nothing the game decides reads such a transform's pose.
  bool looksAtOnce = false;

  void step(float dt);
  size_t running() const;
  // Tweens of this transform still running.
  size_t runningOn(const Transform& t) const;
  // f(target, has a completion callback) for every tween still running.
  template <class F>
  void forEachRunning(F&& f) const {
    for (auto& w : tweens_)
      if (w.target) f(*w.target, static_cast<bool>(w.done));
  }

 private:
  enum class Kind { punchPosition, punchScale, punchRotation, jump, scale, scaleX };
  struct Tween {
    Kind kind = Kind::scale;
    Ref<Transform> target;
    Vec3 from{}, to{};  // to: punch amount, jump end or scale end
    Quat fromRotation{};
    float duration = 0, elapsed = 0;
    float vibrato = 0, elasticity = 0, power = 0;
    int jumps = 0;
    bool snapping = false;
    Done done;
  };
  bool landsAtOnce(const Transform& t, const Done& done) const;
  static Tween make(Kind kind, Transform& t, Vec3 from, Vec3 to, Quat fromRotation, float duration);
  void add(Tween t);
  static float punchWave(float u, float duration, float vibrato, float elasticity);
  void apply(Tween& t, float u) const;
  std::vector<Tween> tweens_;
};

}  // namespace pf
