#include "play/hint_search.h"

#include <algorithm>
#include <system_error>

namespace tomeli {

HintSearch::~HintSearch() { cancel(); }

void HintSearch::cancel() {
  if (!job_) return;
  job_->stop = true;
  if (job_->thread.joinable()) job_->thread.join();
  job_.reset();
}

void HintSearch::start(const LevelDesc& level, const BoardState& from, bool threaded) {
  cancel();
  job_ = std::make_unique<Job>();
  Job* job = job_.get();
  SolveLimits limits;
  limits.maxStates = kMaxStates;
  limits.stop = &job->stop;
  auto run = [job, level, from](SolveLimits l) {
    job->result = solveFrom(level, from, l);
    job->done = true;
  };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  threaded = false;
  limits.maxStates = kMaxStatesInFrame;
#endif
  if (threaded) {
    try {
      job->thread = std::thread(run, limits);
      return;
    } catch (const std::system_error&) {
      limits.maxStates = std::min(limits.maxStates, kMaxStatesInFrame);
    }
  }
  run(limits);
}

std::optional<SolveResult> HintSearch::take() {
  if (!job_ || !job_->done) return std::nullopt;
  if (job_->thread.joinable()) job_->thread.join();
  std::optional<SolveResult> r = std::move(job_->result);
  job_.reset();
  return r;
}

}  // namespace tomeli
