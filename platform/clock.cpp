#include "platform/clock.h"

#include <algorithm>

#include "platform/scene.h"

namespace pf {

void Clock::schedule(Component& owner, const std::string& name, float delay, std::function<void()> fn) {
  calls_.push_back({time_ + delay, ++seq_, &owner, &owner.gameObject(), name, std::move(fn)});
}

bool Clock::isScheduled(const Component& owner, const std::string& name) const {
  for (auto& c : calls_)
    if (c.owner == &owner && c.name == name && c.object) return true;
  return false;
}

void Clock::cancel(const Component& owner, const std::string& name) {
  std::erase_if(calls_, [&](const Call& c) { return c.owner == &owner && (name.empty() || c.name == name); });
}

void Clock::runDue() {
  std::erase_if(calls_, [](const Call& c) { return !c.object; });
  std::vector<Call> due;
  for (auto it = calls_.begin(); it != calls_.end();) {
    // A call scheduled during this frame waits at least until the next one.
    if (it->due <= time_ + kTimeTolerance && it->seq <= seqAtFrameStart_) {
      due.push_back(std::move(*it));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& c : due)
    if (c.object) c.fn();
}

}  // namespace pf
