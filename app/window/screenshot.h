// Any moment of the game rendered headless to an image: the whole game runs from its intro
// on the deterministic loop, with no window and no sound, and the frame is painted by the
// software renderer into memory, the same pixels every time.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "app/window/raster.h"
#include "platform/draw_list.h"
#include "scenes/level_text.h"

namespace tomeli::window {

struct ShotAction {
  // Swipes come one after another, each once the board is at rest from the one before;
  // after the last one the game runs on only as far as a wait or a settle says.
  enum class Kind { swipes, settle, tap, wait, back } kind = Kind::wait;
  std::string text;   // the swipes (R, L, U, D) or the control's name
  double seconds = 0;
};

struct ShotRequest {
  int width = 540, height = 960;
  std::vector<LevelDesc> levels;  // empty: the levels compiled in
  std::vector<Chapter> chapters;  // of those levels, if any
  int level = 0;                  // the level on the board, from 0
  int language = 0;               // languageID
  bool chooser = false;           // first start: the language chooser is open
  double intro = -1;              // seconds into the intro scene; below 0 the game scene
  // Above 0: the level's board alone fills the picture but for this margin (a fraction of
  // each side), without controls or texts; the browser's icons are made so.
  double boardMargin = 0;
  std::vector<ShotAction> actions;
};

struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // rows top to bottom
  pf::DrawList list;
  pf::DrawOptions view;
  int missingGlyphRuns = 0;
  std::vector<PaintedText> texts;  // how each text run was set
  std::vector<std::string> fontProblems;
  double time = 0;  // the game's clock at the shot
};

// Paints `world` as the window would at shot.width x shot.height into `shot`.
// With `levels`, the heading names the level in view; with `boardMargin`, the board alone fills
// the picture inside that margin (a share of its width and height).
bool paintWorld(const pf::World& world, int languageID, Shot& shot, std::string& error,
                const std::vector<LevelDesc>* levels = nullptr, double boardMargin = 0);
// Paints shot.list, already built, at shot.width x shot.height.
bool paintList(int languageID, Shot& shot, std::string& error);

// False, with the reason in `error`, when an action names no control or the game cannot run.
bool takeScreenshot(const ShotRequest& request, Shot& shot, std::string& error);

// tomeli screenshot -o FILE.png [--level N] [--file LEVEL.lvl] [--levels DIR] [--language ID]
//   [--chooser] [--intro SECONDS] [--size WxH] [--board MARGIN] then, in order: [--swipes S] [--settle]
//   [--tap NAME] [--wait SECONDS] [--back]
extern const char* kScreenshotUsage;
int screenshotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tomeli::window
