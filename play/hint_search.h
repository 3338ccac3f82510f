// The next swipe of a shortest solution from the board as it stands, found by the solver
// on the real game away from the frame loop: on a thread of its own, so that no frame waits
// for it. A newer search replaces an older one, which stops at its next state.
#pragma once
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "play/board_state.h"
#include "play/solver.h"
#include "scenes/level_text.h"

namespace tomeli {

class HintSearch {
 public:
  // A hint never takes longer than this many states to find, or it says it found none.
  static constexpr size_t kMaxStates = 40000;
  // Where there is no thread to spare (a browser build without them), a search runs inside
  // the frame that asks, and is held to a second or so.
  static constexpr size_t kMaxStatesInFrame = 2000;

  HintSearch() = default;
  ~HintSearch();
  HintSearch(const HintSearch&) = delete;
  HintSearch& operator=(const HintSearch&) = delete;

  // `threaded` false searches at once, inside the call (headless runs); so does a build
  // whose threads cannot start, within kMaxStatesInFrame.
  void start(const LevelDesc& level, const BoardState& from, bool threaded = true);
  void cancel();
  bool running() const { return job_ != nullptr; }
  // The finished search's result, once.
  std::optional<SolveResult> take();

 private:
  struct Job {
    std::atomic<bool> stop{false}, done{false};
    SolveResult result;
    std::thread thread;
  };
  std::unique_ptr<Job> job_;
};

}  // namespace tomeli
