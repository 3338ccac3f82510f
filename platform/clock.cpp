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
  // Only the order is fixed up front: each call is taken out as it runs, so one that an earlier
  // call of this frame cancelled (or whose object it destroyed) does not run.
  std::vector<std::pair<double, unsigned long long>> due;
  for (auto& c : calls_)  // a call scheduled during this frame waits at least until the next one
    if (c.due <= time_ + kTimeTolerance && c.seq <= seqAtFrameStart_) due.push_back({c.due, c.seq});
  std::sort(due.begin(), due.end());
  for (auto& d : due) {
    auto it = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.seq == d.second; });
    if (it == calls_.end()) continue;
    Call c = std::move(*it);
    calls_.erase(it);
    if (c.object) c.fn();
  }
}

}  // namespace pf
