#include "app/window/pointer_feed.h"

#include <algorithm>
#include <set>

namespace tomeli::window {

PointerFeed::Finger* PointerFeed::find(int64_t key) {
  // The latest press of this finger that has not been let go yet.
  for (auto it = fingers_.rbegin(); it != fingers_.rend(); ++it)
    if (it->key == key && !it->released && !it->done) return &*it;
  return nullptr;
}

int PointerFeed::freeId() const {
  for (int id = 0;; ++id)
    if (std::none_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) return id;
}

void PointerFeed::push(const FingerEvent& e) {
  if (e.kind == FingerEvent::Kind::down) {
    Finger f;
    f.key = e.finger;
    f.id = freeId();
    f.queue.push_back(e);
    fingers_.push_back(std::move(f));
    return;
  }
  // A move or release of a finger we never saw pressed (it went down before the window
  // had focus, say) is nothing to the game.
  Finger* f = find(e.finger);
  if (!f) return;
  f->queue.push_back(e);
  if (e.kind != FingerEvent::Kind::move) f->released = true;
}

void PointerFeed::swipe(pf::Vec2 from, pf::Vec2 to) {
  const int64_t key = nextSynthetic_--;
  push({key, FingerEvent::Kind::down, from});
  push({key, FingerEvent::Kind::up, to});
}

bool PointerFeed::pending() const {
  return std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.delivered || !f.queue.empty(); });
}

std::vector<pf::Touch> PointerFeed::next() {
  std::vector<pf::Touch> out;
  std::set<int64_t> seen;
  for (Finger& f : fingers_) {
    // A second press of the same finger waits until the first one has ended.
    if (!seen.insert(f.key).second) continue;
    pf::Touch t;
    t.fingerId = f.id;
    if (!f.delivered) {
      // The press alone: moves made before the next frame belong to the next frame, so the
      // game sees the swipe start where the finger went down.
      f.at = f.reported = f.queue.front().at;
      f.queue.pop_front();
      f.delivered = true;
      t.phase = pf::TouchPhase::began;
      t.position = f.at;
      out.push_back(t);
      continue;
    }
    while (!f.queue.empty() && f.queue.front().kind == FingerEvent::Kind::move) {
      f.at = f.queue.front().at;
      f.queue.pop_front();
    }
    if (!f.queue.empty()) {
      const FingerEvent end = f.queue.front();
      f.queue.clear();
      if (end.kind == FingerEvent::Kind::up) f.at = end.at;
      t.phase = end.kind == FingerEvent::Kind::up ? pf::TouchPhase::ended : pf::TouchPhase::canceled;
      f.done = true;
    } else {
      t.phase = f.at == f.reported ? pf::TouchPhase::stationary : pf::TouchPhase::moved;
    }
    f.reported = f.at;
    t.position = f.at;
    out.push_back(t);
  }
  std::erase_if(fingers_, [](const Finger& f) { return f.done; });
  return out;
}

}  // namespace tomeli::window
