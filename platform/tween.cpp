/*
 * Moves, turns and scales transforms over several frames. Each starter either writes the final
 * value at once or captures the current one in a Tween and queues it. On each step the elapsed
 * time becomes a progress from 0 to 1, from which apply works out the value to write. Finished
 * tweens leave the list before their callbacks run, so a callback may start new ones.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace pf {

namespace {
constexpr float kPi = 3.14159265358979f;
// Halves go away from zero: 0.5 becomes 1 and -2.5 becomes -3.
Vec3 roundVec(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
}  // namespace

// Fills what all kinds share; the caller sets the rest, such as vibrato or jumps, before add,
// since the queue takes the tween by value.
Tweens::Tween Tweens::make(Kind kind, Transform& t, Vec3 from, Vec3 to, Quat fromRotation, float duration) {
  Tween w;
  w.kind = kind;
  w.target = &t;
  w.from = from;
  w.to = to;
  w.fromRotation = fromRotation;
  w.duration = duration;
  return w;
}

void Tweens::add(Tween t) {
  if (t.duration <= 0) {
    // Lands at once, still through the frame loop so callbacks keep their order.
    t.duration = 0;
  }
  tweens_.push_back(std::move(t));
}

bool Tweens::landsAtOnce(const Transform& t, const Done& done) const {
  return looksAtOnce && !done && !t.carriesColliders();
}

// Landing at once, each kind writes what its last frame writes: a punch its start.
void Tweens::punchPosition(Transform& t, Vec3 punch, float duration, float vibrato, float elasticity, bool snapping,
                           Done done) {
  if (landsAtOnce(t, done)) {
    if (snapping) t.localPosition = roundVec(t.localPosition);
    return;
  }
  Tween w = make(Kind::punchPosition, t, t.localPosition, punch, {}, duration);
  w.vibrato = vibrato;
  w.elasticity = elasticity;
  w.snapping = snapping;
  w.done = std::move(done);
  add(std::move(w));
}

void Tweens::punchScale(Transform& t, Vec3 punch, float duration, float vibrato, float elasticity, Done done) {
  if (landsAtOnce(t, done)) return;
  Tween w = make(Kind::punchScale, t, t.localScale, punch, {}, duration);
  w.vibrato = vibrato;
  w.elasticity = elasticity;
  w.done = std::move(done);
  add(std::move(w));
}

void Tweens::punchRotation(Transform& t, Vec3 punchDegrees, float duration, float vibrato, float elasticity,
                           Done done) {
  if (landsAtOnce(t, done)) return;
  Tween w = make(Kind::punchRotation, t, {}, punchDegrees, t.localRotation, duration);
  w.vibrato = vibrato;
  w.elasticity = elasticity;
  w.done = std::move(done);
  add(std::move(w));
}

void Tweens::localJump(Transform& t, Vec3 end, float power, int jumps, float duration, bool snapping, Done done) {
  if (landsAtOnce(t, done)) {
    t.localPosition = snapping ? roundVec(end) : end;
    return;
  }
  Tween w = make(Kind::jump, t, t.localPosition, end, {}, duration);
  w.power = power;
  // With 0 hops the sine in apply would stay at zero and the jump would be a flat slide.
  w.jumps = jumps < 1 ? 1 : jumps;
  w.snapping = snapping;
  w.done = std::move(done);
  add(std::move(w));
}

void Tweens::scaleTo(Transform& t, Vec3 end, float duration, Done done) {
  if (landsAtOnce(t, done)) {
    t.localScale = end;
    return;
  }
  Tween w = make(Kind::scale, t, t.localScale, end, {}, duration);
  w.done = std::move(done);
  add(std::move(w));
}

void Tweens::scaleXTo(Transform& t, float end, float duration, Done done) {
  if (landsAtOnce(t, done)) {
    Vec3 scale = t.localScale;
    scale.x = end;
    t.localScale = scale;
    return;
  }
  Tween w = make(Kind::scaleX, t, t.localScale, {end, 0, 0}, {}, duration);
  w.done = std::move(done);
  add(std::move(w));
}

// Swing of a punch at progress u in [0, 1]: starts towards the punch, decays to zero at the end.
// At least half an oscillation, so a short punch still reaches out and comes back.
float Tweens::punchWave(float u, float duration, float vibrato, float elasticity) {
  // A vibrato of 10 over 0.3 seconds gives 3 cycles; 1 over 0.2 seconds would give 0.2 and is
  // raised to 0.5, a single swing out and back.
  float cycles = std::max(vibrato * duration, 0.5f);
  float s = std::sin(2.0f * kPi * cycles * u);
  // Only the swings past the start are scaled. With 3 cycles and elasticity 0.5, u = 0.25 gives a
  // sine of -1, then -0.5, and the decay makes it -0.375.
  if (s < 0) s *= elasticity;
  return s * (1.0f - u);
}

// Works from the captured start, not from the last frame's value, so rounding errors and snapping
// don't add up. Where two tweens drive the same value, the one later in the list wins the frame.
// The end is written without the curve, so it is exact.
void Tweens::apply(Tween& w, float u) const {
  Transform& t = *w.target;
  bool end = u >= 1.0f;
  switch (w.kind) {
    case Kind::punchPosition: {
      Vec3 p = end ? w.from : w.from + w.to * punchWave(u, w.duration, w.vibrato, w.elasticity);
      t.localPosition = w.snapping ? roundVec(p) : p;
      break;
    }
    case Kind::punchScale:
      t.localScale = end ? w.from : w.from + w.to * punchWave(u, w.duration, w.vibrato, w.elasticity);
      break;
    case Kind::punchRotation:
      // The wave scales the degrees before they become a rotation, so a swing past the start is
      // just a negative angle.
      t.localRotation = end ? w.fromRotation
                            : w.fromRotation * Quat::euler(w.to * punchWave(u, w.duration, w.vibrato, w.elasticity));
      break;
    case Kind::jump: {
      Vec3 p = end ? w.to : lerp(w.from, w.to, u);
      // Each half wave of the sine is one hop. With 2 jumps and a power of 2, u = 0.25 is 2 above
      // the line and u = 0.5 is back on it.
      if (!end) p.y += w.power * std::fabs(std::sin(kPi * static_cast<float>(w.jumps) * u));
      t.localPosition = w.snapping ? roundVec(p) : p;
      break;
    }
    case Kind::scale: {
      // Fast at first, then slowing: at u = 0.5, e is 0.75, so a scale going from 1 to 3 is
      // already at 2.5.
      float e = end ? 1.0f : 1.0f - (1.0f - u) * (1.0f - u);
      t.localScale = end ? w.to : w.from + (w.to - w.from) * e;
      break;
    }
    case Kind::scaleX: {
      float e = 1.0f - (1.0f - u) * (1.0f - u);
      // Reads y and z afresh each frame, so changes made to them while this tween runs are kept.
      Vec3 scale = t.localScale;
      scale.x = end ? w.to.x : w.from.x + (w.to.x - w.from.x) * e;
      t.localScale = scale;
      break;
    }
  }
}

void Tweens::step(float dt) {
  // Tweens made by completion callbacks start next frame.
  size_t n = tweens_.size();
  // Callbacks wait here until the loop is over: one that starts a tween may make tweens_
  // reallocate, which would leave w dangling.
  std::vector<Done> finished;
  for (size_t i = 0; i < n; ++i) {
    Tween& w = tweens_[i];
    if (!w.target) continue;
    w.elapsed += dt;
    float u = w.duration <= 0 ? 1.0f : w.elapsed / w.duration;
    // Summed frame times can fall just short of the duration; without this margin such a tween
    // would need one more frame to end.
    if (u >= 1.0f - 1e-6f) u = 1.0f;
    apply(w, u);
    if (u >= 1.0f) {
      if (w.done) finished.push_back(std::move(w.done));
      // An empty target marks the tween as over, the same state as when its object is destroyed,
      // so one erase below removes both.
      w.target.reset();
    }
  }
  std::erase_if(tweens_, [](const Tween& w) { return !w.target; });
  for (auto& d : finished) d();
}

size_t Tweens::running() const {
  size_t k = 0;
  // A tween whose object was destroyed stays in the list until the next step, so the list's size
  // could count too many.
  for (auto& w : tweens_) k += static_cast<bool>(w.target);
  return k;
}

size_t Tweens::runningOn(const Transform& t) const {
  size_t k = 0;
  for (auto& w : tweens_) k += w.target.get() == &t;
  return k;
}

}  // namespace pf
