/*
 * Logs what the game asks of the platform instead of doing it. The request methods turn their
 * arguments into text and pass it to record, which adds the world's time and hands it to that
 * world's Recorder. Quitting and the frame rate also set a field first, so that state holds even
 * while recording is off.
 */
#include "platform/services.h"

#include <sys/stat.h>

#include "platform/world.h"

namespace pf {

const char* hapticName(Haptic h) {
  switch (h) {
    case Haptic::impactLight: return "light";
    case Haptic::impactMedium: return "medium";
    case Haptic::impactHeavy: return "heavy";
    case Haptic::notificationSuccess: return "success";
  }
  return "?";
}

void Recorder::add(double time, std::string kind, std::string detail) {
  if (!recording) return;
  events_.push_back({time, std::move(kind), std::move(detail)});
  // Runs before the trim, so the reference still points at a kept event even with a limit of 0.
  if (listener) listener(events_.back());
  if (events_.size() > limit_) {
    // Half the window goes at once, so the cost per event stays constant.
    const size_t drop = events_.size() - limit_ / 2;
    // With a limit of 100, the 101st event drops 51 and leaves 50.
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += drop;
  }
}

std::vector<Event> Recorder::ofKind(const std::string& kind) const {
  std::vector<Event> out;
  for (auto& e : events_)
    if (e.kind == kind) out.push_back(e);
  return out;
}

void Services::record(const std::string& kind, const std::string& detail) {
  // Without a world there is no clock or recorder, so the request is dropped.
  if (world_ && world_->recorder().recording) world_->recorder().add(world_->time(), kind, detail);
}

void Services::haptic(Haptic h) { record("haptic", hapticName(h)); }
void Services::share(const std::string& text, const std::string& file) { record("share", text + " | " + file); }
void Services::analyticsEvent(const std::string& name) { record("analytics", name); }
void Services::openUrl(const std::string& url) { record("open", url); }
void Services::quit() {
  quitRequested_ = true;
  record("quit", "");
}
void Services::setTargetFrameRate(int fps) {
  targetFrameRate_ = fps;
  record("framerate", std::to_string(fps));
}
void Services::log(const std::string& line) { record("log", line); }
bool Services::logging() const { return world_ && world_->recorder().recording; }

}  // namespace pf

namespace pf {
bool Services::fileExists(const std::string& path) const {
  struct stat st {};
  // Folders and failed look-ups give false; stat follows links, so a link to a regular file
  // counts.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace pf
