// A parameterless event (signal): handlers run in the order they subscribed; raising one with no
// subscribers does nothing. A handler is named by its owner and a name, so it can be removed.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pf {

class Signal {
 public:
  void subscribe(const void* owner, const char* name, std::function<void()> fn) {
    handlers_.push_back({owner, name, std::move(fn)});
  }
  // Removes the last matching subscription, as removing a delegate does.
  void unsubscribe(const void* owner, const char* name) {
    for (size_t i = handlers_.size(); i-- > 0;)
      if (handlers_[i].owner == owner && handlers_[i].name == name) {
        handlers_.erase(handlers_.begin() + static_cast<long>(i));
        return;
      }
  }
  // Runs the handlers subscribed when the raise began, even if one of them unsubscribes others.
  void raise() const {
    auto snapshot = handlers_;
    for (auto& h : snapshot) h.fn();
  }
  size_t count() const { return handlers_.size(); }

 private:
  struct Handler {
    const void* owner;
    std::string name;
    std::function<void()> fn;
  };
  std::vector<Handler> handlers_;
};

}  // namespace pf
