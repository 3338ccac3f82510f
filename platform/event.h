// A parameterless event (signal): handlers run in the order they subscribed; raising one with no
// subscribers does nothing. A handler is named by its owner and a name, so it can be removed.
#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pf {

class Signal {
 public:
  void subscribe(const void* owner, const char* name, std::function<void()> fn) {
    handlers_.push_back({owner, name, std::move(fn)});
  }
  // Removes the last matching subscription, as removing a delegate does. During a raise the
  // entry is only marked (the raise under way still runs it) and leaves once the raise ends.
  void unsubscribe(const void* owner, const char* name) {
    for (size_t i = handlers_.size(); i-- > 0;) {
      Handler& h = handlers_[i];
      if (h.removedAt || h.owner != owner || std::strcmp(h.name, name) != 0) continue;
      if (raising_ == 0) {
        handlers_.erase(handlers_.begin() + static_cast<long>(i));
      } else {
        h.removedAt = ++removals_;
        swept_ = false;
      }
      return;
    }
  }
  // Runs the handlers subscribed when the raise began, even if one of them unsubscribes
  // others, without copying the list: handlers added meanwhile sit past its end, and those
  // removed meanwhile are only marked.
  void raise() const {
    ++raising_;
    const size_t n = handlers_.size();
    const unsigned long long began = removals_;
    for (size_t i = 0; i < n; ++i) {
      const Handler& h = handlers_[i];
      if (h.removedAt && h.removedAt <= began) continue;
      // A copy runs (a [this] handler is held inline: no allocation), as the list may grow
      // and move while it runs.
      std::function<void()> fn = h.fn;
      fn();
    }
    if (--raising_ == 0 && !swept_) {
      std::erase_if(handlers_, [](const Handler& h) { return h.removedAt != 0; });
      swept_ = true;
    }
  }
  size_t count() const {
    size_t k = 0;
    for (auto& h : handlers_) k += h.removedAt == 0;
    return k;
  }

 private:
  struct Handler {
    const void* owner;
    const char* name;  // a literal; compared by its text
    std::function<void()> fn;
    unsigned long long removedAt = 0;  // the removal's number when marked during a raise
  };
  mutable std::vector<Handler> handlers_;
  mutable int raising_ = 0;
  mutable bool swept_ = true;
  unsigned long long removals_ = 0;
};

}  // namespace pf
