// How a graphical front-end looks at the running game: the camera fitted to the level on the
// board (or to the intro's title), the level's own base colour behind it, and a short notice
// laid over the screen. No window system here: the browser front-end can use it as it is.
#pragma once
#include <string>

#include <vector>

#include "platform/draw_list.h"
#include "platform/world.h"
#include "scenes/level_text.h"

namespace tomeli::window {

class GameView {
 public:
  // Builds the draw list of the world for an output of w x h pixels.
  void build(const pf::World& world, int w, int h, pf::DrawList& out);
  const pf::DrawOptions& options() const { return options_; }

  // Where the portrait layout (buttons, panels, texts) sits in a w x h output: centred, or on
  // the right of a landscape screen, the board then filling the height on its left.
  static pf::LayoutFit layoutFor(int w, int h);
  // The screen area the board is fitted into.
  static pf::ScreenRect boardArea(const pf::LayoutFit& layout, float w, float h);

  // A line shown near the bottom of the screen until the world's clock reaches `until`.
  void notice(const std::string& text, double until) {
    notice_ = text;
    noticeUntil_ = until;
  }
  bool noticeShowing(double now) const { return !notice_.empty() && now < noticeUntil_; }
  // The levels being played, for the heading that names the level in view ("Level 4/60
  // Single file"); without them there is no heading.
  void levels(const std::vector<LevelDesc>* levels) { levels_ = levels; }

 private:
  void fit(const pf::World& world, int w, int h);
  void heading(const pf::World& world, pf::DrawList& out) const;
  pf::DrawOptions options_;
  // What the camera was fitted to, so that it moves only when the level or window changes.
  pf::Ref<pf::GameObject> fittedRoot_;
  int fittedScenes_ = -1, fittedW_ = 0, fittedH_ = 0;
  bool fittedLevel_ = false;
  std::string notice_;
  double noticeUntil_ = 0;
  const std::vector<LevelDesc>* levels_ = nullptr;
};

}  // namespace tomeli::window
