// The terminal front-end: the whole game in a terminal on the real frame loop, 60 frames a
// second in real time. Raw input on the alternate screen with mouse reports; the terminal
// is given back as it was on every way out (quit, Ctrl-C, a hang-up, a crash signal), and
// while nothing moves the loop sleeps until the next key.
#pragma once
#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace tomeli::term {

// When the next frame is due, and how long the loop may sleep. Frames are stepped at a
// fixed 1/60 s each; after a stretch with nothing to do the loop starts again from now
// rather than stepping the frames it slept through.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kFrame = std::chrono::nanoseconds(16666667);
  // Frames further behind than this are dropped rather than stepped in a rush.
  static constexpr Clock::duration kMaxLag = std::chrono::milliseconds(100);
  static constexpr int kMaxFramesAtOnce = 4;

  // Frames to step now: 0 while idle or before the deadline.
  int due(Clock::time_point now, bool busy);
  // Marks one frame stepped.
  void stepped() { next_ += kFrame; }
  // How long to sleep: until the next frame while busy, else without end (-1 ms).
  std::chrono::nanoseconds sleep(Clock::time_point now, bool busy) const;

 private:
  Clock::time_point next_{};
  bool running_ = false;
};

// tomeli play [--data DIR] [--levels DIR]
int playInTerminal(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tomeli::term
