// The size each text run of a draw list is painted at: its own best fit, or in a size group
// (the buttons of one menu) the largest size at which every run of the group fits. The
// window's and the browser's painters size their texts so.
#pragma once
#include <algorithm>
#include <map>
#include <string>

#include "platform/draw_list.h"

namespace tomeli::window {

// `bestFit(run)` gives a run's own best-fit size in pixels.
template <class BestFit>
class TextSizes {
 public:
  TextSizes(const pf::DrawList& list, BestFit bestFit) : bestFit_(bestFit) {
    for (const pf::TextRun& run : list.texts) {
      if (run.sizeGroup.empty() || run.text.empty()) continue;
      const int size = bestFit_(run);
      auto [it, fresh] = group_.emplace(run.sizeGroup, size);
      if (!fresh) it->second = std::min(it->second, size);
    }
  }
  int of(const pf::TextRun& run) const {
    auto g = group_.find(run.sizeGroup);
    return g != group_.end() ? g->second : bestFit_(run);
  }

 private:
  BestFit bestFit_;
  std::map<std::string, int> group_;
};

}  // namespace tomeli::window
