// Platform services: haptics, the share sheet, analytics, links, quitting, frame rate,
// data folders and the debug log. The headless services record every request, in order,
// with the time, so that tests and the command-line tool can read what the game asked for.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pf {

enum class Haptic { impactLight, impactMedium, impactHeavy, notificationSuccess };
const char* hapticName(Haptic h);

struct Event {
  double time;
  std::string kind;    // sound, sound.stop, haptic, share, analytics, open, quit, framerate, log, ...
  std::string detail;  // clip, source, feedback kind, text, address, line
};

class Recorder {
 public:
  // Off, nothing is kept or told (the solver, which plays millions of swipes, has no use for
  // it); callers test it before they build an event's text.
  bool recording = true;
  void add(double time, std::string kind, std::string detail);
  // The events kept: all of them, unless keepAtMost bounds the log.
  const std::vector<Event>& events() const { return events_; }
  std::vector<Event> ofKind(const std::string& kind) const;
  void clear() {
    dropped_ += events_.size();
    events_.clear();
  }
  // Called for each event as it is recorded (a front-end or the command-line tool listens).
  std::function<void(const Event&)> listener;

  // Tests and tools read the whole log; a front-end that plays for hours keeps only the
  // latest `n` (0: none, the listener still hears each), so memory stays flat.
  void keepAtMost(size_t n) { limit_ = n; }
  // Events recorded since the start, and of them the ones no longer kept (the oldest):
  // events()[i] is event number dropped() + i.
  size_t total() const { return dropped_ + events_.size(); }
  size_t dropped() const { return dropped_; }

 private:
  std::vector<Event> events_;
  size_t limit_ = static_cast<size_t>(-1);
  size_t dropped_ = 0;
};

class World;

class Services {
 public:
  virtual ~Services() = default;
  virtual void haptic(Haptic h);
  virtual void share(const std::string& text, const std::string& file);
  virtual void analyticsEvent(const std::string& name);
  virtual void openUrl(const std::string& url);
  virtual void quit();
  virtual void setTargetFrameRate(int fps);
  virtual void log(const std::string& line);
  // A log line goes somewhere: the headless services keep one only while the recorder
  // records, so a caller may leave it unbuilt. A log() that writes elsewhere says true here.
  virtual bool logging() const;
  virtual bool fileExists(const std::string& path) const;

  int targetFrameRate() const { return targetFrameRate_; }
  bool quitRequested() const { return quitRequested_; }
  // The application's data folder and the persistent data folder (where saves go).
  std::string dataPath = ".";
  std::string persistentDataPath = ".";
  std::string rawFolderName = "StreamingAssets";

 protected:
  friend class World;
  void record(const std::string& kind, const std::string& detail);
  World* world_ = nullptr;
  int targetFrameRate_ = -1;
  bool quitRequested_ = false;
};

}  // namespace pf
