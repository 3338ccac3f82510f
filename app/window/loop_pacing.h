// The pacing the real-time front-ends share (the window's and the browser's): the engine's
// fixed step, the frames of stillness before a loop rests, how far it catches up after a
// stall, the swipe an arrow key makes, and how long a notice stays.
#pragma once

namespace tomeli::window {

inline constexpr double kFrame = 1.0 / 60.0;
// Frames that must pass with nothing moving before the loop rests: what a frame builds
// starts in the next one and may set something going.
inline constexpr int kSettleFrames = 3;
inline constexpr int kMaxCatchUp = 4;
inline constexpr float kSwipeLength = 200;
inline constexpr double kNoticeSeconds = 2.5;

}  // namespace tomeli::window
