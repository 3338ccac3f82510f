#include "play/play_layer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board/target_point.h"
#include "platform/render.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "play/session.h"
#include "scenes/labels.h"
#include "scenes/level_builder.h"

namespace tomeli {

namespace {
constexpr double kMessageSeconds = 4;

int languageOf() { return DataHolder::instance ? DataHolder::instance->languageID : 0; }
std::string text(const std::string& key) { return label(key).of(languageOf()); }

const char* handSprite(Directions d) {
  switch (d) {
    case Directions::right: return "hand-right";
    case Directions::left: return "hand-left";
    case Directions::up: return "hand-up";
    case Directions::down: return "hand-down";
  }
  return "hand-right";
}
}  // namespace

void PlayLayer::start() {
  folder_ = world().services().persistentDataPath;
  records_ = loadRecords(folder_, static_cast<int>(levels.size()));
  link_ = world().findOne<PlayLink>();
  if (link_) link_->actions = this;
  loader_ = world().findOne<LevelLoader>();
  refreshControls();
}

int PlayLayer::levelIndex() const { return DataHolder::instance ? DataHolder::instance->levelID : -1; }

bool PlayLayer::onSideLevel() const { return loader_ && loader_->sideLevel(); }

const LevelDesc* PlayLayer::level() const {
  if (onSideLevel()) return daily ? daily->level() : nullptr;
  const int i = levelIndex();
  return i >= 0 && i < static_cast<int>(levels.size()) ? &levels[static_cast<size_t>(i)] : nullptr;
}

namespace {
// A block set on its target and not yet charged: the target's stay check is still waiting.
bool uncharged(const TargetPoint& t, const pf::Ref<Movement>& m) {
  return t.isSet && m && m->chargeDot && !m->chargeDot->activeSelf();
}
}  // namespace

// The board would read a swipe now, every stay check has looked, and no clear is being
// decided (the cross-check pending): a swipe that completes the level is never undone.
bool PlayLayer::atRest() const {
  const Controls* c = controls_.get();
  const DataHolder* d = DataHolder::instance.get();
  if (!c || !board_ || !c->_game || c->_game->win || c->creditScreen || (d && d->ratingBrake)) return false;
  if (!c->atRest() || c->_game->isInvoking("CrossCheckWin")) return false;
  for (const TargetPoint* t : world().findAll<TargetPoint>())
    for (const pf::Ref<Movement>& m : t->blocksInside())
      if (uncharged(*t, m)) return false;
  return true;
}

void PlayLayer::onLevelBuilt() {
  search_.cancel();
  board_.reset();
  controls_.reset();
  history_.clear();
  swipes_ = 0;
  winSeen_ = false;
  haveInitial_ = false;
  pending_ = Pending::none;
  hand_.reset();
  if (packDone_ && link_ && link_->endPanel) {
    // The last level was cleared and the pack wraps to the first: say so before it plays.
    int marks = 0;
    for (const LevelRecord& r : records_.levels) marks += r.inPar ? 1 : 0;
    if (link_->endText)
      link_->endText->text = text("marks_earned") + ": " + std::to_string(marks) + " / " + std::to_string(levels.size());
    link_->endPanel->setActive(true);
    lastAction_ = "end of the pack: " + std::to_string(marks) + " of " + std::to_string(levels.size()) + " in par";
  }
  packDone_ = false;
}

void PlayLayer::update() {
  if (!loader_) loader_ = world().findOne<LevelLoader>();
  if (!loader_) return;
  if (loader_->currentLevel != level_) {
    level_ = loader_->currentLevel;
    onLevelBuilt();
  }
  // The level's components start in the frame after it is built.
  if (!board_) attach();
  if (!board_) {
    refreshControls();
    return;
  }
  if (!haveInitial_ && controls_->atRest()) {
    initial_ = board_->save();
    haveInitial_ = true;
  }
  if (controls_ && controls_->_game && controls_->_game->win && !winSeen_) onWin();
  // Asked for under the credits or the rating prompt, or before a clear: dropped, not kept
  // for a later moment the player did not choose.
  const DataHolder* data = DataHolder::instance.get();
  if (winSeen_ || (controls_ && controls_->creditScreen) || (data && data->ratingBrake)) pending_ = Pending::none;
  if (pending_ != Pending::none && atRest()) {
    const Pending p = pending_;
    pending_ = Pending::none;
    run(p);
  }
  if (std::optional<SolveResult> r = search_.take()) {
    if (r->outcome == SolveResult::Outcome::solved && !r->solution.empty()) {
      Directions d;
      if (swipeFromChar(r->solution[0], d)) showHint(d);
    } else {
      say(r->outcome == SolveResult::Outcome::noSolution ? "no_hint" : "hint_unknown");
      lastAction_ = r->outcome == SolveResult::Outcome::noSolution ? "hint: no solution from here, undo or restart"
                                                                   : "hint: none found";
    }
  }
  if (link_ && link_->message && world().time() >= messageUntil_) link_->message->text.clear();
  applyMarks();
  refreshControls();
}

void PlayLayer::attach() {
  Controls* c = world().findOne<Controls>();
  if (!c || c->blockCount() == 0 || !c->_data) return;
  controls_ = c;
  board_ = std::make_unique<Board>(world());
  pf::Ref<PlayLayer> self = this;
  c->move.subscribe(this, "PlayLayer", [self] {
    if (self) self->onMove();
  });
}

void PlayLayer::onMove() {
  if (!board_) return;
  // The blocks have been told where to go but have not left: the board as it was.
  remember({board_->save(), swipes_});
  if (!haveInitial_) {
    initial_ = history_.back().state;
    haveInitial_ = true;
  }
  ++swipes_;
  search_.cancel();
  hideHint();
  messageUntil_ = 0;
}

void PlayLayer::remember(Step s) {
  if (history_.size() >= kMaxUndo) history_.erase(history_.begin());
  history_.push_back(std::move(s));
}

void PlayLayer::onWin() {
  winSeen_ = true;
  search_.cancel();
  hideHint();
  if (onSideLevel()) {
    // The day's puzzle keeps its best by date; the level the player left keeps its own.
    if (!daily || !daily->level()) return;
    int& best = records_.daily[daily->day()];
    if (best == 0 || swipes_ < best) best = swipes_;
    saveRecords(folder_, records_);
    return;
  }
  const int i = levelIndex();
  const LevelDesc* l = level();
  if (!l) return;
  if (static_cast<size_t>(i) >= records_.levels.size()) records_.levels.resize(static_cast<size_t>(i) + 1);
  LevelRecord& rec = records_.levels[static_cast<size_t>(i)];
  if (rec.best == 0 || swipes_ < rec.best) rec.best = swipes_;
  if (swipes_ <= l->par) rec.inPar = true;
  saveRecords(folder_, records_);
  if (i == static_cast<int>(levels.size()) - 1) packDone_ = true;
}

void PlayLayer::Undo() { pending_ = Pending::undo; }
void PlayLayer::Restart() { pending_ = Pending::restart; }
void PlayLayer::Hint() { pending_ = Pending::hint; }

void PlayLayer::run(Pending p) {
  switch (p) {
    case Pending::none: return;
    case Pending::undo:
      if (history_.empty()) {
        lastAction_ = "undo: nothing to take back";
        return;
      }
      restore(history_.back());
      history_.pop_back();
      lastAction_ = "undo: back to " + std::to_string(swipes_) + " swipes";
      return;
    case Pending::restart:
      if (!haveInitial_) return;
      // Undo takes a restart back too, unless nothing was swiped to take back.
      if (!history_.empty()) remember({board_->save(), swipes_});
      restore({initial_, 0});
      // The tutorial hands the first swipes took away come back with the level.
      if (const LevelDesc* l = level()) {
        if (controls_->rightSwipeHandTut) controls_->rightSwipeHandTut->setActive(l->handRight);
        if (controls_->upSwipeHandTut) controls_->upSwipeHandTut->setActive(l->handUp);
      }
      lastAction_ = "restart: the level as it was built";
      return;
    case Pending::hint: {
      const LevelDesc* l = level();
      if (!l) return;
      say("hint_searching");
      search_.start(*l, board_->save(), options.hints);
      lastAction_ = "hint: searching";
      return;
    }
  }
}

void PlayLayer::restore(const Step& s) {
  search_.cancel();
  hideHint();
  // A stay check under way belongs to the board being left.
  std::vector<TargetPoint*> targets = world().findAll<TargetPoint>();
  for (TargetPoint* t : targets) world().stopRoutines(*t, "StayCheck");
  board_->restore(s.state);
  swipes_ = s.swipes;
  // A state saved by a swipe made within a stay check's wait has a block set on its target
  // but not yet charged; its check ends now, as it would have had the player waited.
  bool checked = false;
  for (TargetPoint* t : targets)
    for (const pf::Ref<Movement>& m : t->blocksInside())
      if (uncharged(*t, m)) {
        m->Charge();
        checked = true;
      }
  if (checked && controls_ && controls_->_game) controls_->_game->CheckWin();
}

void PlayLayer::showHint(Directions d) {
  hideHint();
  const LevelDesc* l = level();
  if (!l || !level_) return;
  // Where the level's own tutorial hands stand, below the board.
  auto& hand = world().create("Hint Hand", &level_->transform());
  hand.transform().localPosition = handSpot(*l);
  hand.addComponent<pf::SpriteRenderer>().sprite = handSprite(d);
  hand_ = &hand;
  handDir_ = d;
  messageUntil_ = 0;  // the hand says it
  lastAction_ = std::string("hint: ") + swipeChar(d);
}

void PlayLayer::hideHint() {
  if (hand_) world().destroy(*hand_);
  hand_.reset();
}

bool PlayLayer::hintShown(Directions& d) const {
  if (!hand_) return false;
  d = handDir_;
  return true;
}

void PlayLayer::say(const std::string& key) {
  if (!link_ || !link_->message) return;
  link_->message->text = text(key);
  messageUntil_ = world().time() + kMessageSeconds;
}

void PlayLayer::SelectLevel(int index) {
  DataHolder* d = DataHolder::instance.get();
  if (!d || !loader_) return;
  if (index < 0 || index > d->clearedLevels || index >= static_cast<int>(levels.size())) {
    lastAction_ = "select: level " + std::to_string(index + 1) + " is not reached";
    return;
  }
  if (link_ && link_->levelPanel) link_->levelPanel->setActive(false);
  if (index == d->levelID && controls_) {
    lastAction_ = "select: level " + std::to_string(index + 1) + " is on the board";
    return;
  }
  // The loader's own level change: one before, then on to it (the first wraps from the last).
  d->levelID = index == 0 ? static_cast<int>(levels.size()) - 1 : index - 1;
  loader_->LoadNextLevel();
  lastAction_ = "select: level " + std::to_string(index + 1);
}

void PlayLayer::ToggleMarks() {
  records_.colourMarks = !records_.colourMarks;
  saveRecords(folder_, records_);
  applyMarks();
  refreshControls();
  lastAction_ = std::string("colour marks ") + (records_.colourMarks ? "on" : "off");
}

std::string PlayLayer::counterText() const {
  const LevelDesc* l = level();
  if (!l) return {};
  if (onSideLevel())
    return l->title + "   " + std::to_string(swipes_) + " / " + text("par") + " " + std::to_string(l->par);
  const int i = levelIndex();
  // The heading above the board names the level; the counter says the rest.
  std::string s = std::to_string(swipes_) + " / " + text("par") + " " + std::to_string(l->par);
  if (static_cast<size_t>(i) < records_.levels.size()) {
    const LevelRecord& r = records_.levels[static_cast<size_t>(i)];
    if (r.inPar) s += "  ★";
    if (r.best > 0) s += "  " + text("best") + " " + std::to_string(r.best);
  }
  return s;
}

void PlayLayer::refreshControls() {
  if (!link_) return;
  if (link_->counter) link_->counter->text = counterText();
  if (link_->marksToggle && link_->marksToggle->targetGraphic)
    link_->marksToggle->targetGraphic->sprite = records_.colourMarks ? "marks-on" : "marks-off";
  const DataHolder* d = DataHolder::instance.get();
  const bool open = link_->levelPanel && link_->levelPanel->activeSelf() && d;
  // The panel opens on the chapter of the level in play.
  if (open && !panelOpen_) link_->levelPage = pageOf(link_->levelPages, d->levelID);
  panelOpen_ = open;
  if (!open) return;
  const auto& pages = link_->levelPages;
  const int page = std::clamp(link_->levelPage, 0, std::max(0, static_cast<int>(pages.size()) - 1));
  const LevelPage shown = pages.empty() ? LevelPage{} : pages[static_cast<size_t>(page)];
  if (link_->pageTitle)
    link_->pageTitle->text = !shown.title.empty() ? shown.title
                             : pages.size() > 1   ? std::to_string(shown.first + 1) + "–" + std::to_string(shown.first + shown.count)
                                                  : std::string();
  // Turning on shows only pages the player has reached.
  if (pf::Button* b = link_->pagePrevious.get()) b->gameObject().setActive(page > 0);
  if (pf::Button* b = link_->pageNext.get())
    b->gameObject().setActive(page + 1 < static_cast<int>(pages.size()) && pages[static_cast<size_t>(page) + 1].first <= d->clearedLevels);
  for (size_t i = 0; i < link_->levelButtons.size(); ++i) {
    pf::Button* b = link_->levelButtons[i].get();
    if (!b) continue;
    const int at = static_cast<int>(i);
    b->gameObject().setActive(at <= d->clearedLevels && at >= shown.first && at < shown.first + shown.count);
    b->interactable = static_cast<int>(i) != d->levelID;
    for (pf::Transform* c : b->transform().children())
      if (auto* t = c->gameObject().getComponent<pf::Text>()) {
        const bool star = i < records_.levels.size() && records_.levels[i].inPar;
        t->text = std::to_string(i + 1) + (star ? "★" : "");
      }
  }
}

// A shape for each colour of the palette, on every block and target of that colour, the
// palette letter in the mark's name for front-ends that draw letters.
void PlayLayer::applyMarks() {
  const LevelDesc* l = level();
  if (!l || !controls_) return;
  auto shapeOf = [l](pf::Color c, char& letter) {
    int i = 0;
    for (const auto& [key, colour] : l->palette) {
      if (pf::sameColor(toColor(colour), c)) {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
        return i;
      }
      ++i;
    }
    return -1;
  };
  auto mark = [&](pf::Transform& on, pf::Color c, pf::Color ink, float height, bool show) {
    pf::Transform* found = on.find("Mark");
    if (!found) {
      char letter = '?';
      const int shape = shapeOf(c, letter);
      if (shape < 0) return;
      auto& o = world().create("Mark", &on);
      o.transform().localPosition = {0, height, 0};
      auto& sprite = o.addComponent<pf::SpriteRenderer>();
      sprite.sprite = "mark-" + std::to_string(shape) + "-" + letter;
      sprite.color = ink;
      found = &o.transform();
    }
    if (found->gameObject().activeSelf() != show) found->gameObject().setActive(show);
  };
  for (const pf::Ref<Movement>& m : controls_->blocks) {
    if (!m) continue;
    // On the block's visible child, so it shrinks and jumps with it.
    pf::Transform& on = m->myBlock ? *m->myBlock : m->transform();
    const float lum = 0.3f * m->myColor.r + 0.59f * m->myColor.g + 0.11f * m->myColor.b;
    mark(on, m->myColor, lum > 0.55f ? pf::Color{0.08f, 0.08f, 0.1f, 1} : pf::Color{1, 1, 1, 1}, 0.55f,
         records_.colourMarks);
  }
  // A target's mark gives way to a block standing on it, which shows its own.
  for (TargetPoint* t : world().findAll<TargetPoint>()) {
    const pf::Vec3 at = t->transform().position();
    bool covered = false;
    for (const pf::Ref<Movement>& m : controls_->blocks) {
      const pf::Vec3 b = m ? m->transform().position() : pf::Vec3{1e9f, 0, 0};
      covered = covered || (std::fabs(b.x - at.x) < 0.5f && std::fabs(b.z - at.z) < 0.5f);
    }
    mark(t->transform(), t->myColor, t->myColor, 0.05f, records_.colourMarks && !covered);
  }
}

void addPlayScenes(pf::World& world, GameSetup setup, PlayOptions options) {
  addGameScenes(world, setup);
  auto shared = std::make_shared<GameSetup>(std::move(setup));
  world.addScene(1, [shared, options](pf::World& w) {
    buildGameScene(w, *shared);
    auto& layer = w.create("Play Layer").addComponent<PlayLayer>();
    layer.levels = shared->levels;
    layer.options = options;
    layer.daily = shared->daily;
  });
}

}  // namespace tomeli
