// Helpers shared by the engine-layer tests: the fixed frame time, and a component that writes
// every hook it hears into a log and can run a test's own code in any of them.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/world.h"

namespace pftest {

inline constexpr float kDt = 1.0f / 60.0f;

inline void stepFrames(pf::World& w, int n) {
  for (int i = 0; i < n; ++i) w.step(kDt);
}

using Log = std::vector<std::string>;

// Logs "<label>.<hook>"; touch hooks log "<label>.begin <other object>" and ".end ...".
class Probe : public pf::Component {
 public:
  explicit Probe(Log* log = nullptr, std::string label = {}) : log_(log), label_(std::move(label)) {}

  using Action = std::function<void(Probe&)>;
  Action whenCreated, whenEnabled, whenStarted, whenUpdated, whenDisabled, whenDestroyed, whenQuit;
  std::function<void(Probe&, bool)> whenPaused;
  std::function<void(Probe&, pf::Collider&)> whenTouchBegins, whenTouchEnds;
  int updates = 0;

 protected:
  void onCreate() override { run("create", whenCreated); }
  void onEnable() override { run("enable", whenEnabled); }
  void start() override { run("start", whenStarted); }
  void update() override {
    ++updates;
    run("update", whenUpdated);
  }
  void onDisable() override { run("disable", whenDisabled); }
  void onDestroy() override { run("destroy", whenDestroyed); }
  void onPause(bool paused) override {
    note(paused ? "pause" : "resume");
    if (whenPaused) whenPaused(*this, paused);
  }
  void onQuit() override { run("quit", whenQuit); }
  void onTouchBegin(pf::Collider& other) override {
    note("begin " + other.gameObject().name);
    if (whenTouchBegins) whenTouchBegins(*this, other);
  }
  void onTouchEnd(pf::Collider& other) override {
    note("end " + other.gameObject().name);
    if (whenTouchEnds) whenTouchEnds(*this, other);
  }

 private:
  void note(const std::string& what) {
    if (log_) log_->push_back(label_ + "." + what);
  }
  void run(const char* what, const Action& a) {
    note(what);
    if (a) a(*this);
  }
  Log* log_;
  std::string label_;
};

// A world and a log, for tests that watch hooks.
struct WorldFixture {
  Log log;  // outlives the world, which may still call hooks while it goes
  pf::World world;

  Probe& probe(pf::GameObject& o, const std::string& label) { return o.addComponent<Probe>(&log, label); }
  Log take() {
    Log out;
    out.swap(log);
    return out;
  }
};

}  // namespace pftest
