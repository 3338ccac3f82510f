// Device boards written as level text, played headless at the fixed frame time, and a
// frame-by-frame watch that notes when each thing first happens.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "play/session.h"
#include "board/controls.h"
#include "board/movement.h"
#include "scenes/level_text.h"

namespace tomeli::device_test {

inline constexpr double kFrame = 1.0 / 60.0;

// A level file around a legend and a grid, with red and blue in the palette.
inline std::string levelText(const std::string& legend, const std::string& grid, const std::string& extra = "") {
  return "title: Device test\npar: 1\nbase: #202020\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\n" +
         extra + "legend:\n" + legend + "grid:\n" + grid;
}

inline LevelDesc parseOrFail(const std::string& text) {
  ParseResult r = parseLevel(text, "device.lvl");
  std::string errors;
  for (auto& e : r.errors) errors += e.text() + "\n";
  EXPECT_TRUE(r.level.has_value()) << errors;
  return r.level ? *r.level : LevelDesc{};
}

// A session on one board, started (its first frame has run).
inline std::unique_ptr<Session> play(const std::string& legend, const std::string& grid, const std::string& extra = "") {
  auto s = std::make_unique<Session>(std::vector<LevelDesc>{parseOrFail(levelText(legend, grid, extra))});
  s->step();
  return s;
}

// The level's components of one kind, in creation order (grid order, top row first).
template <class T>
std::vector<T*> all(Session& s) {
  return s.world().findAll<T>();
}

// World position of grid cell (col, row) on a board of `rows` rows.
inline pf::Vec3 cell(int col, int row, int rows) {
  return {static_cast<float>(col), 0, static_cast<float>(rows - 1 - row)};
}

inline bool near(pf::Vec3 a, pf::Vec3 b, float tolerance = 1e-4f) {
  pf::Vec3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < tolerance * tolerance;
}

// Times of the recorded events of a kind ("sound", "haptic") whose detail starts with `prefix`.
inline std::vector<double> eventTimes(Session& s, const std::string& kind, const std::string& prefix = "") {
  std::vector<double> out;
  for (const pf::Event& e : s.world().recorder().events())
    if (e.kind == kind && e.detail.rfind(prefix, 0) == 0) out.push_back(e.time);
  return out;
}

// Steps one frame at a time and notes the first frame time at which each condition holds.
class Watch {
 public:
  explicit Watch(Session& s) : s_(s) {}

  void on(const std::string& name, std::function<bool()> holds) { conds_.push_back({name, std::move(holds)}); }
  // A condition that holds once `first` has been seen and `then` holds afterwards.
  void after(const std::string& first, const std::string& name, std::function<bool()> holds) {
    on(name, [this, first, holds] { return seen(first) && holds(); });
  }

  void run(double seconds) {
    const double until = s_.world().time() + seconds - kFrame / 2;
    check();
    while (s_.world().time() < until) {
      s_.step();
      check();
    }
  }
  void runUntil(const std::string& name, double maxSeconds = 10) {
    const double until = s_.world().time() + maxSeconds;
    check();
    while (!seen(name) && s_.world().time() < until) {
      s_.step();
      check();
    }
  }

  bool seen(const std::string& name) const { return first_.count(name) != 0; }
  // The time at which `name` first held, or -1.
  double at(const std::string& name) const {
    auto it = first_.find(name);
    return it == first_.end() ? -1 : it->second;
  }
  // Seconds from `from` to `to`; a large negative number when either was never seen.
  double since(const std::string& from, const std::string& to) const {
    return seen(from) && seen(to) ? at(to) - at(from) : -99;
  }

 private:
  void check() {
    const double t = s_.world().time();
    for (auto& c : conds_)
      if (!seen(c.name) && c.holds()) first_[c.name] = t;
  }
  struct Cond {
    std::string name;
    std::function<bool()> holds;
  };
  Session& s_;
  std::vector<Cond> conds_;
  std::map<std::string, double> first_;
};

// Put on a trigger volume's object: notes when blocks begin and stop touching it.
class TouchLog : public pf::Component {
 public:
  std::vector<double> begins, ends;

 protected:
  void onTouchBegin(pf::Collider& other) override {
    if (other.gameObject().tag == "Block") begins.push_back(world().time());
  }
  void onTouchEnd(pf::Collider& other) override {
    if (other.gameObject().tag == "Block") ends.push_back(world().time());
  }
};

// Steps until the next swipe would be read (all blocks steady, no device flag), even while
// routines such as flying drops still run.
inline bool stepUntilInputOpens(Session& s, double maxSeconds = 5) {
  const double until = s.world().time() + maxSeconds;
  while (!s.controls()->atRest()) {
    if (s.world().time() > until) return false;
    s.step();
  }
  return true;
}

// Fed swipes take two frames (touch began, ended); this steps until the board rests.
inline void swipeAndSettle(Session& s, Directions d) {
  s.swipe(d);
  ASSERT_TRUE(s.settle(10));
}

}  // namespace tomeli::device_test
