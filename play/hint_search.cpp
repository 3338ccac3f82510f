/*
 * Runs one solver search at a time and hands its result over once. start() drops any earlier
 * search, then sets up a worker thread, a sliced solver or an already finished job; take() is
 * polled until it yields a value. A job and a sliced solver never exist together, so take() can
 * tell the modes apart by which pointer is set.
 */
#include "play/hint_search.h"

#include <system_error>

namespace tomeli {

HintSearch::~HintSearch() { cancel(); }

void HintSearch::cancel() {
  slices_.reset();
  if (!job_) return;
  job_->stop = true;
  if (job_->thread.joinable()) job_->thread.join();
  job_.reset();
}

void HintSearch::start(const LevelDesc& level, const BoardState& from, Mode mode) {
  cancel();
  SolveLimits limits;
  limits.maxStates = kMaxStates;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  if (mode == Mode::thread) mode = Mode::slices;
#endif
  if (mode == Mode::thread) {
    job_ = std::make_unique<Job>();
    Job* job = job_.get();
    limits.stop = &job->stop;
    try {
      job->thread = std::thread([job, level, from, limits] {
        job->result = solveFrom(level, from, limits);
        // Set after the result is stored, since take() reads the result only once this flag is up.
        job->done = true;
      });
      return;
    } catch (const std::system_error&) {
      job_.reset();
      limits.stop = nullptr;
      mode = Mode::slices;  // no thread to be had here
    }
  }
  if (mode == Mode::slices) {
    limits.slice = kStatesPerSlice;
    slices_ = std::make_unique<SolveSteps>(level, from, limits);
    return;
  }
  job_ = std::make_unique<Job>();
  job_->result = solveFrom(level, from, limits);
  job_->done = true;
}

std::optional<SolveResult> HintSearch::take() {
  if (slices_) {
    if (!slices_->done() && !slices_->step()) return std::nullopt;
    std::optional<SolveResult> r = slices_->result();
    slices_.reset();
    return r;
  }
  if (!job_ || !job_->done) return std::nullopt;
  // The flag goes up just before the thread ends, and destroying a joinable std::thread would
  // terminate the program.
  if (job_->thread.joinable()) job_->thread.join();
  std::optional<SolveResult> r = std::move(job_->result);
  job_.reset();
  return r;
}

}  // namespace tomeli
