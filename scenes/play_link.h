// The controls of what the player gains beyond the rules: undo, restart, a hint, level
// select, the colour marks, the swipe counter and the end of the pack. The scene builds
// them; the play layer above it does the work. It installs its actions on the scene's
// PlayLink, so the buttons reach it without the scene knowing it.
#pragma once
#include <string>
#include <vector>

#include "platform/ui.h"
#include "platform/world.h"
#include "scenes/level_text.h"

namespace tomeli {

class PlayActions {
 public:
  virtual ~PlayActions() = default;
  virtual void Undo() = 0;
  virtual void Restart() = 0;
  virtual void Hint() = 0;
  virtual void SelectLevel(int index) = 0;  // 0 = the first level
  virtual void ToggleMarks() = 0;
};

// A page of the level panel: a chapter's levels under its title, or a run of levels of a pack
// without chapters. A chapter longer than a page goes on over the next ones.
struct LevelPage {
  std::string title;  // the chapter's, or empty
  int first = 0, count = 0;
};
constexpr int kLevelsPerRow = 6, kLevelsPerPage = 48;
std::vector<LevelPage> levelPages(int levelCount, const std::vector<Chapter>& chapters);
// The page that holds `level` (0 if none does).
int pageOf(const std::vector<LevelPage>& pages, int level);

class PlayLink : public pf::Component {
 public:
  PlayActions* actions = nullptr;  // none until a play layer is installed

  pf::Ref<pf::Text> counter;       // level, title, swipes against par
  pf::Ref<pf::Text> message;       // what a hint found, for a few seconds
  pf::Ref<pf::GameObject> levelPanel;
  std::vector<pf::Ref<pf::Button>> levelButtons;  // one a level, in order
  std::vector<LevelPage> levelPages;
  int levelPage = 0;                               // the page in view
  pf::Ref<pf::Text> pageTitle;                     // the chapter of the page in view
  pf::Ref<pf::Button> pagePrevious, pageNext;
  pf::Ref<pf::Button> marksToggle;
  pf::Ref<pf::GameObject> endPanel;
  pf::Ref<pf::Text> endText;
};

// The bar under the board (undo, restart, hint, levels) and the counter above it, made before
// the panels so that every panel covers them.
PlayLink& buildPlayBar(pf::World& w, pf::Transform& ui);
// The level grid, the end of the pack, and in the settings the colour marks and a way back to
// the language chooser.
void buildPlayPanels(pf::World& w, pf::Transform& ui, PlayLink& link, pf::GameObject& settings,
                     pf::GameObject& chooser, int levelCount, const std::vector<Chapter>& chapters = {});

}  // namespace tomeli
