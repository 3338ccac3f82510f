// The next swipe of a shortest solution from the board as it stands, found by the solver
// on the real game without holding up the frame loop: on a thread of its own, or, where
// there is no thread to spare (a browser build without them), a slice of the search each
// frame. A newer search replaces an older one, which stops at its next state.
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
  enum class Mode {
    thread,  // a thread of its own (slices where no thread can start)
    slices,  // kStatesPerSlice states each time take() is called, once a frame
    now,     // the whole search inside start(): the same result in the same frame every run
  };
  // A hint never takes longer than this many states to find, or it says it found none.
  static constexpr size_t kMaxStates = 40000;
  // A few milliseconds of a frame: each state is four swipes played to rest.
  static constexpr size_t kStatesPerSlice = 2;

  HintSearch() = default;
  ~HintSearch();
  HintSearch(const HintSearch&) = delete;
  HintSearch& operator=(const HintSearch&) = delete;

  void start(const LevelDesc& level, const BoardState& from, Mode mode = Mode::thread);
  void cancel();
  bool running() const { return job_ != nullptr || slices_ != nullptr; }
  // The finished search's result, once; with slices, runs the next slice first.
  std::optional<SolveResult> take();

 private:
  struct Job {
    std::atomic<bool> stop{false}, done{false};
    SolveResult result;
    std::thread thread;
  };
  std::unique_ptr<Job> job_;
  std::unique_ptr<SolveSteps> slices_;
};

}  // namespace tomeli
