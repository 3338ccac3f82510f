#include "app/window/game_view.h"

#include <algorithm>
#include <cmath>

#include "board/game_manager.h"
#include "feedback/decorations.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "scenes/labels.h"
#include "scenes/level_builder.h"

namespace tomeli::window {

namespace {
const pf::Color kIntroBackground{0.07f, 0.08f, 0.11f, 1};
}

namespace {
// A screen this much wider than the portrait layout needs puts the layout to the right and
// gives the board the rest, from top to bottom.
bool besideLayout(const pf::LayoutFit& f, float w) { return w - f.layoutW * f.scale >= 0.55f * f.layoutH * f.scale; }
}  // namespace

pf::LayoutFit GameView::layoutFor(int w, int h) {
  pf::LayoutFit f = pf::fitLayout(static_cast<float>(w), static_cast<float>(h));
  if (besideLayout(f, static_cast<float>(w))) f.offsetX = static_cast<float>(w) - f.layoutW * f.scale;
  return f;
}

pf::ScreenRect GameView::boardArea(const pf::LayoutFit& f, float w, float h) {
  if (besideLayout(f, w)) return {0, 0, f.offsetX, h};
  return f.toScreen(pf::kBoardArea);
}

void GameView::fit(const pf::World& world, int w, int h) {
  LevelLoader* loader = world.findOne<LevelLoader>();
  pf::GameObject* root = loader ? loader->currentLevel.get() : nullptr;
  const bool level = root != nullptr;
  if (level == fittedLevel_ && root == fittedRoot_.get() && world.scenesLoaded() == fittedScenes_ && w == fittedW_ &&
      h == fittedH_)
    return;
  fittedRoot_ = root;
  fittedLevel_ = level;
  fittedScenes_ = world.scenesLoaded();
  fittedW_ = w;
  fittedH_ = h;
  options_.screenW = static_cast<float>(w);
  options_.screenH = static_cast<float>(h);
  options_.layout = layoutFor(w, h);
  // The game scene's decorations stand around the board; only the level frames the view.
  pf::Bounds bounds = pf::sceneBounds(world, root);
  if (root && !bounds.empty) {
    // The fingertip of a hand in the row in front of the board (the tutorial hands', a hint's;
    // a hand's arrow points up, aside, or down to that place): in view on every level, so that
    // a hand is never cut at the screen's edge nor reaches the counter under the board.
    const pf::CameraSetup setup;
    const float pitch = setup.pitchDegrees * 3.14159265f / 180;
    const pf::Vec3 down{0, -std::cos(pitch), -std::sin(pitch)};  // the screen's down, in the world
    bounds.add(pf::Vec3{bounds.min.x, kHandHeight, kHandRowZ} + down * 0.25f);
  }
  options_.camera = pf::fitCamera(bounds, boardArea(options_.layout, options_.screenW, options_.screenH));
  // The decorations spin in their own band, whatever size the board has.
  RandomColor* deco = world.findOne<RandomColor>();
  options_.bandRoot = deco ? &deco->gameObject() : nullptr;
  if (deco) {
    pf::CameraSetup band;
    band.margin = 0.08f;
    options_.bandCamera = pf::fitCamera(pf::sceneBounds(world, options_.bandRoot),
                                        options_.layout.toScreen(pf::kDecorationBand), band);
  }
}

void GameView::build(const pf::World& world, int w, int h, pf::DrawList& out) {
  fit(world, w, h);
  pf::Color bg = kIntroBackground;
  if (GameManager* g = world.findOne<GameManager>()) {
    const pf::Color b = g->baseColor;
    bg = {b.r * 0.55f, b.g * 0.55f, b.b * 0.55f, 1};
  }
  options_.background = bg;
  pf::buildDrawList(world, options_, out);
  heading(world, out);
  if (!noticeShowing(world.time())) return;
  const pf::LayoutFit& f = options_.layout;
  const pf::ScreenRect box = f.toScreen(pf::Rect{60, 30, 420, 60});
  // Light text on a dark pill with a light edge: it reads over any board and any panel.
  const float edge = std::max(1.5f, 2 * f.scale);
  out.roundedRect(box, box.h / 2, {236, 238, 244, 255});
  out.roundedRect({box.x + edge, box.y + edge, box.w - 2 * edge, box.h - 2 * edge}, box.h / 2 - edge, {24, 26, 34, 245});
  pf::TextRun run;
  run.text = notice_;
  run.box = {box.x + box.h / 3, box.y, box.w - box.h * 2 / 3, box.h};
  run.pixelSize = 24 * f.scale;
  run.color = {246, 246, 250, 255};
  run.source = "Notice";
  out.text(run);
}

void GameView::heading(const pf::World& world, pf::DrawList& out) const {
  LevelLoader* loader = world.findOne<LevelLoader>();
  DataHolder* data = DataHolder::instance.get();
  if (!levels_ || !loader || !loader->currentLevel || !data) return;
  // Under a panel (settings, credits, the chooser) the heading would show through: not there.
  for (const pf::Image* img : world.findAll<pf::Image>())
    if (img->enabled() && img->sprite == "panel") return;
  pf::TextRun run;
  run.text = levelHeading(*levels_, data->levelID, data->languageID);
  if (run.text.empty()) return;
  const pf::LayoutFit& f = options_.layout;
  run.box = f.toScreen(pf::kHeadingArea);
  run.pixelSize = 26 * f.scale;
  run.color = {236, 238, 244, 255};
  run.source = "Level Heading";
  out.text(std::move(run));
}

}  // namespace tomeli::window
