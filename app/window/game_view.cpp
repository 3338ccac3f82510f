#include "app/window/game_view.h"

#include "board/game_manager.h"
#include "progress/level_loader.h"

namespace tomeli::window {

namespace {
const pf::Color kIntroBackground{0.07f, 0.08f, 0.11f, 1};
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
  options_.layout = pf::fitLayout(options_.screenW, options_.screenH);
  // The game scene's decorations stand around the board; only the level frames the view.
  const pf::Bounds bounds = pf::sceneBounds(world, root);
  options_.camera = pf::fitCamera(bounds, options_.layout.toScreen(pf::kBoardArea));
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
  if (!noticeShowing(world.time())) return;
  const pf::LayoutFit& f = options_.layout;
  const pf::ScreenRect box = f.toScreen(pf::Rect{60, 30, 420, 60});
  out.roundedRect(box, box.h / 2, {20, 22, 28, 230});
  pf::TextRun run;
  run.text = notice_;
  run.box = box;
  run.pixelSize = 24 * f.scale;
  run.color = {235, 236, 242, 255};  // light on the dark box
  run.source = "Notice";
  out.text(run);
}

}  // namespace tomeli::window
