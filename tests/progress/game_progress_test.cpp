// The level sequence and the rating prompt in the real game scene: levels of one row that a
// right swipe clears, a save file in a temporary folder, and the scene's own buttons, panel
// and back key. Clears are played by swipes, so the game manager's own call moves on.
#include <gtest/gtest.h>

#include "play/temp_folder.h"
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "play/session.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "menus/services_links.h"
#include "platform/animator.h"
#include "progress/back_button_action.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "progress/rate_panel.h"
#include "progress/save_file.h"
#include "scenes/game_scenes.h"

namespace tomeli {
namespace {

namespace fs = std::filesystem;

// Level i: one red block that a right swipe puts on its target; the connector colour
// tells the levels apart.
LevelDesc oneSwipeLevel(int i) {
  char connector[8];
  std::snprintf(connector, sizeof connector, "#%02x8040", (i * 40 + 20) & 0xff);
  const std::string text = "title: Level " + std::to_string(i) + "\npar: 1\nbase: #202020\nconnector: " +
                           connector + "\ncolor r: #ff0000\ngrid:\n#####\n#r.R#\n#####\n";
  ParseResult r = parseLevel(text, "level" + std::to_string(i) + ".lvl");
  EXPECT_TRUE(r.level) << (r.errors.empty() ? "" : r.errors.front().text());
  return r.level.value_or(LevelDesc{});
}

// A save from an earlier start: the language is confirmed, so the chooser hides itself.
SaveRecord stored(int levelID, int clearedLevels) {
  SaveRecord r;
  r.levelID = levelID;
  r.clearedLevels = clearedLevels;
  r.languageDone = true;
  return r;
}

struct Rates {
  int rate1 = -1, rate2 = -1, rate3 = -1, rate4 = -1;
};

class GameScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
  }
  void TearDown() override {
    world_.reset();
  }

  // The game scene as the intro hands over to it, with `count` levels and the save `save`,
  // two frames in: the loader has built the level and the level has started.
  void start(int count, std::optional<SaveRecord> save, Rates rates = {}) {
    world_.reset();
    world_ = std::make_unique<pf::World>();
    world_->services().persistentDataPath = dir_;
    if (save) {
      ASSERT_TRUE(writeFileAtomically(savePath(), encodeSaveRecord(*save)));
    }
    GameSetup setup;
    for (int i = 0; i < count; ++i) setup.levels.push_back(oneSwipeLevel(i));
    setup.rate1 = rates.rate1, setup.rate2 = rates.rate2, setup.rate3 = rates.rate3, setup.rate4 = rates.rate4;
    addGameScenes(*world_, setup);
    world_->loadSceneNow(1);
    step(2);
    ASSERT_TRUE(DataHolder::instance);
  }

  pf::World& world() { return *world_; }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) world_->step(kFrameTime);
  }
  std::string savePath() const { return dir_ + "/pavroth_tomeli.dat"; }
  DataHolder& data() { return *DataHolder::instance; }
  LevelLoader& loader() { return *world_->findOne<LevelLoader>(); }
  pf::GameObject& object(const std::string& name) {
    pf::GameObject* o = world_->findByName(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  pf::Button& button(const std::string& name) { return *object(name).getComponent<pf::Button>(); }
  RatePanel& panel() { return *object("Rate Panel").getComponent<RatePanel>(); }
  BackButtonAction& back() { return *object("Services").getComponent<BackButtonAction>(); }
  std::optional<SaveRecord> saved() {
    FileRead f = readFileBounded(savePath());
    return f.status == ReadStatus::ok ? decodeSaveRecord(f.bytes) : std::nullopt;
  }
  size_t recorded(const std::string& kind) { return world_->recorder().ofKind(kind).size(); }

  // A swipe as the player makes it, then a second for the blocks to travel and settle.
  bool swipeMoves(Directions d) {
    std::vector<pf::Vec3> before;
    for (Movement* m : world_->findAll<Movement>()) before.push_back(m->transform().position());
    const pf::Vec2 centre{kScreenWidth / 2, kScreenHeight / 2};
    const pf::Vec2 delta = d == Directions::right ? pf::Vec2{200, 0} : pf::Vec2{-200, 0};
    world_->input().setTouches({{0, pf::TouchPhase::began, centre}});
    step(1);
    world_->input().setTouches({{0, pf::TouchPhase::ended, centre + delta}});
    step(60);
    std::vector<pf::Vec3> after;
    for (Movement* m : world_->findAll<Movement>()) after.push_back(m->transform().position());
    return before != after;
  }

  // Clears the level on the board by its swipe and waits for the game manager to move on.
  void clearLevel() {
    const pf::GameObject* old = loader().currentLevel.get();
    ASSERT_TRUE(swipeMoves(Directions::right));
    for (int f = 0; f < 600 && loader().currentLevel.get() == old; ++f) step(1);
    ASSERT_NE(loader().currentLevel.get(), old) << "the cleared level was never replaced";
    step(1);
  }

 private:
  TempFolder folder_{"tomeli-progress"};
  std::string dir_;
  std::unique_ptr<pf::World> world_;
};

// ---- level loader ----

struct StartCase {
  const char* name;
  int count;
  std::optional<SaveRecord> save;
  int levelID, clearedLevels;
  bool next, previous;
};

TEST_F(GameScene, StartBringsTheStoredLevelsIntoRangeAndSetsTheButtons) {
  const StartCase cases[] = {
      {"first start", 3, std::nullopt, 0, 0, false, false},
      {"first level, more reached", 3, stored(0, 2), 0, 2, true, false},
      {"below the highest reached", 3, stored(1, 2), 1, 2, true, true},
      {"at the highest reached", 3, stored(2, 2), 2, 2, false, true},
      {"both past the last level", 3, stored(7, 9), 2, 2, false, true},
      {"highest reached past the last", 3, stored(1, 7), 1, 2, true, true},
      {"both negative", 3, stored(-3, -5), 0, 0, false, false},
      {"extremes", 3, stored(INT_MIN, INT_MAX), 0, 2, true, false},
      {"level past the highest reached", 3, stored(2, 0), 2, 2, false, true},
      {"one level", 1, stored(4, 4), 0, 0, false, false},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.count, c.save);
    EXPECT_EQ(data().levelID, c.levelID);
    EXPECT_EQ(data().clearedLevels, c.clearedLevels);
    EXPECT_EQ(button("Next").interactable, c.next);
    EXPECT_EQ(button("Previous").interactable, c.previous);
    EXPECT_EQ(object("Tip").activeSelf(), c.levelID == 0);
    EXPECT_EQ(world().findAll<GameManager>().size(), 1u);
    ASSERT_TRUE(loader().currentLevel);
    EXPECT_EQ(loader().currentLevel->name, "Level " + std::to_string(c.levelID + 1));
  }
}

enum class Op {
  next,          // the next button, which must take the press
  previous,      // the previous button, which must take the press
  callNext,      // LoadNextLevel from elsewhere, whatever the button says
  callPrevious,  // LoadPreviousLevel from elsewhere
  clear,         // the level is cleared by its swipe
};

struct Change {
  Op op;
  int levelID, clearedLevels;
};

struct Walk {
  const char* name;
  int count;
  SaveRecord save;
  std::vector<Change> changes;
};

TEST_F(GameScene, EveryChangeFollowsTheLevelRulesAndRewritesTheSave) {
  const Walk walks[] = {
      {"clearing in order raises the highest reached, then wraps",
       3,
       stored(0, 0),
       {{Op::clear, 1, 1}, {Op::clear, 2, 2}, {Op::clear, 0, 2}, {Op::next, 1, 2}, {Op::next, 2, 2}}},
      {"going back and forward stays within the reached range",
       4,
       stored(0, 2),
       {{Op::callPrevious, 2, 2},  // from the first level to the highest reached
        {Op::previous, 1, 2},
        {Op::previous, 0, 2},
        {Op::next, 1, 2},
        {Op::next, 2, 2},
        {Op::callNext, 3, 3},  // past the highest reached raises it
        {Op::previous, 2, 3},
        {Op::clear, 3, 3},  // a revisited level cleared leaves the highest reached alone
        {Op::callNext, 0, 3}}},
      {"a revisited level cleared moves on without raising",
       4,
       stored(1, 3),
       {{Op::clear, 2, 3}, {Op::next, 3, 3}, {Op::callNext, 0, 3}}},  // the tip shows again on level 0
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.name);
    start(w.count, w.save);
    for (size_t i = 0; i < w.changes.size(); ++i) {
      const Change& c = w.changes[i];
      SCOPED_TRACE("change " + std::to_string(i + 1));
      const int saves = data().saveCount();
      const int reached = data().clearedLevels;
      const pf::GameObject* old = loader().currentLevel.get();
      switch (c.op) {
        case Op::next: ASSERT_TRUE(button("Next").press()); break;
        case Op::previous: ASSERT_TRUE(button("Previous").press()); break;
        case Op::callNext: loader().LoadNextLevel(); break;
        case Op::callPrevious: loader().LoadPreviousLevel(); break;
        case Op::clear: clearLevel(); break;
      }
      EXPECT_EQ(data().levelID, c.levelID);
      EXPECT_EQ(data().clearedLevels, c.clearedLevels);
      // A clear that reaches a new level is saved at once, and again with the next level.
      const bool raised = c.op == Op::clear && c.clearedLevels > reached;
      EXPECT_EQ(data().saveCount(), saves + (raised ? 2 : 1)) << "one save a change";
      const auto file = saved();
      ASSERT_TRUE(file);
      EXPECT_EQ(file->levelID, c.levelID);
      EXPECT_EQ(file->clearedLevels, c.clearedLevels);
      EXPECT_EQ(button("Next").interactable, c.clearedLevels != c.levelID);
      EXPECT_EQ(button("Previous").interactable, c.levelID != 0);
      EXPECT_EQ(object("Tip").activeInHierarchy(), c.levelID == 0);
      EXPECT_NE(loader().currentLevel.get(), old);
      EXPECT_EQ(world().findAll<GameManager>().size(), 1u) << "the old level is gone";
      ASSERT_TRUE(loader().currentLevel);
      EXPECT_EQ(loader().currentLevel->transform().position(), pf::Vec3{});
    }
  }
}

// The clear is the player's from the frame it happens: whichever level button is pressed,
// at whichever frame of the celebration, fade or prompt, the level after it stays reached
// and the file says so.
TEST_F(GameScene, AButtonPressedAtAnyFrameOfTheClearKeepsTheClear) {
  struct Press {
    const char* button;
    SaveRecord save;
    int afterPress;  // the level on the board right after a press that lands in time
  };
  const Press presses[] = {
      {"Previous", stored(2, 2), 1},  // the highest level reached: the one to lose
      {"Previous", stored(1, 3), 0},  // a revisited level
      {"Next", stored(1, 3), 2},
  };
  // From the swipe to the next level built is about 3.6 s; every frame of it, and past it.
  constexpr int kFrames = 240;
  for (const Press& p : presses) {
    for (int at = 0; at <= kFrames; at += 1) {
      SCOPED_TRACE(std::string(p.button) + " from level " + std::to_string(p.save.levelID) +
                   " at frame " + std::to_string(at));
      start(5, p.save);
      const pf::GameObject* level = loader().currentLevel.get();
      const pf::Vec2 centre{kScreenWidth / 2, kScreenHeight / 2};
      world().input().setTouches({{0, pf::TouchPhase::began, centre}});
      step(1);
      world().input().setTouches({{0, pf::TouchPhase::ended, centre + pf::Vec2{200, 0}}});
      step(at);
      const bool won = world().findOne<GameManager>()->win;
      const bool moved = loader().currentLevel.get() != level;
      // A press before the clear leaves the level uncleared; from the clear on, it is kept.
      const int reached = won || moved ? std::max(p.save.clearedLevels, p.save.levelID + 1)
                                       : p.save.clearedLevels;
      if (button(p.button).interactable) {
        ASSERT_TRUE(button(p.button).press());
      }
      step(1);
      if (won && !moved) {
        EXPECT_EQ(data().levelID, p.afterPress) << "a press during the clear takes effect";
      }
      step(300);
      EXPECT_EQ(data().clearedLevels, reached);
      const auto file = saved();
      ASSERT_TRUE(file);
      EXPECT_EQ(file->clearedLevels, reached);
      EXPECT_EQ(file->levelID, data().levelID);
      if (won) {
        // Saved at the moment of the clear, before any press.
        EXPECT_GE(recorded("analytics"), 1u);
      }
      EXPECT_EQ(button("Next").interactable, data().clearedLevels != data().levelID);
    }
  }
}

// Quitting (or a kill) in the seconds between the clear and the next level keeps the clear.
TEST_F(GameScene, TheClearIsInTheFileFromTheFrameItHappens) {
  start(3, stored(1, 1));
  const pf::Vec2 centre{kScreenWidth / 2, kScreenHeight / 2};
  world().input().setTouches({{0, pf::TouchPhase::began, centre}});
  step(1);
  world().input().setTouches({{0, pf::TouchPhase::ended, centre + pf::Vec2{200, 0}}});
  GameManager* game = world().findOne<GameManager>();
  int frames = 0;
  while (!game->win && frames < 120) step(1), ++frames;
  ASSERT_TRUE(game->win);
  const auto file = saved();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->levelID, 1);
  EXPECT_EQ(file->clearedLevels, 2);
  EXPECT_TRUE(button("Next").interactable);
  // The level loader's own move on neither raises nor saves anything new about it.
  step(200);
  EXPECT_EQ(data().levelID, 2);
  EXPECT_EQ(data().clearedLevels, 2);
}

TEST_F(GameScene, ClearingTheLastLevelLoadsTheFirstAndKeepsTheHighestReached) {
  for (int count : {1, 2, 5}) {
    SCOPED_TRACE(std::to_string(count) + " levels");
    start(count, stored(count - 1, count - 1));
    clearLevel();
    EXPECT_EQ(data().levelID, 0);
    EXPECT_EQ(data().clearedLevels, count - 1);
    EXPECT_EQ(button("Next").interactable, count > 1);
    EXPECT_FALSE(button("Previous").interactable);
    EXPECT_TRUE(object("Tip").activeSelf());
    EXPECT_TRUE(swipeMoves(Directions::right)) << "the first level is played again";
  }
}

TEST_F(GameScene, CreditsScreenStopsSwipesUntilSwitchedOff) {
  start(2, stored(0, 0));
  loader().CreditScreenOn();
  EXPECT_TRUE(world().findOne<Controls>()->creditScreen);
  EXPECT_FALSE(swipeMoves(Directions::right));
  loader().CreditScreenOff();
  EXPECT_FALSE(world().findOne<Controls>()->creditScreen);
  EXPECT_TRUE(swipeMoves(Directions::right));
}

// ---- rating prompt and back key ----

struct RateCase {
  const char* name;
  Rates rates;
  std::vector<int> cleared;  // levels whose clear runs the rating rule, in order
  std::vector<bool> opens;
  bool rate1Done, rate2Done, rate3Done;
};

TEST_F(GameScene, RatingRuleOpensThePromptOncePerFlag) {
  const RateCase cases[] = {
      {"rate3 below rate4: only rate3 opens", {-1, -1, 2, 3}, {2, 3}, {true, false}, false, false, true},
      {"rate4 cleared first: rate3 no longer opens", {-1, -1, 5, 2}, {2, 5}, {true, false}, false, false, true},
      {"a level cleared again opens nothing", {1, -1, -1, -1}, {1, 1}, {true, false}, true, false, false},
      {"rate1 and rate2 on one level: two openings", {1, 1, -1, -1}, {1, 1, 1}, {true, true, false}, true, true, false},
      {"at most three openings",
       {0, 1, 2, 3},
       {0, 1, 2, 3, 0, 1, 2, 3},
       {true, true, true, false, false, false, false, false},
       true, true, true},
      {"levels without a rating", {4, 11, 24, 39}, {0, 1, 2, 3}, {false, false, false, false}, false, false, false},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(1, stored(0, 0), c.rates);
    for (size_t i = 0; i < c.cleared.size(); ++i) {
      SCOPED_TRACE("clear " + std::to_string(i + 1));
      data().levelID = c.cleared[i];
      data().RateCall();
      EXPECT_EQ(data().ratingBrake, c.opens[i]);
      EXPECT_EQ(object("Rate Panel").activeSelf(), c.opens[i]);
      if (c.opens[i]) {
        EXPECT_EQ(back().button.get(), data().noButton.get());
        step(1);
        panel().Hide();
      }
      EXPECT_FALSE(data().ratingBrake);
    }
    data().levelID = 0;
    data().saveData();
    const auto file = saved();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->rate1Done, c.rate1Done);
    EXPECT_EQ(file->rate2Done, c.rate2Done);
    EXPECT_EQ(file->rate3Done, c.rate3Done);
  }
}

TEST_F(GameScene, BackKeyRunsTheDeclineButtonThenQuits) {
  start(1, stored(0, 0), {0, -1, -1, -1});
  data().RateCall();
  step(1);
  // The back key runs the decline button's own actions, even when it takes no press.
  int declined = 0;
  pf::Button& no = *data().noButton;
  no.onClick.push_back([&declined] { ++declined; });
  no.interactable = false;

  world().input().pressKey(pf::Key::Escape);
  step(1);
  EXPECT_EQ(declined, 1);
  EXPECT_FALSE(data().ratingBrake);
  EXPECT_FALSE(object("Rate Panel").activeSelf());
  EXPECT_FALSE(back().button);
  EXPECT_EQ(recorded("quit"), 0u);
  EXPECT_FALSE(world().services().quitRequested());

  world().input().pressKey(pf::Key::Escape);
  step(1);
  EXPECT_EQ(declined, 1);
  EXPECT_EQ(recorded("quit"), 1u);
  EXPECT_TRUE(world().services().quitRequested());
}

struct ChoiceCase {
  const char* name;
  void (RatePanel::*choose)();
  bool staysOpen;
};

TEST_F(GameScene, RateClosesThePromptAndJustRateKeepsItOpen) {
  const ChoiceCase cases[] = {{"Rate", &RatePanel::Rate, false}, {"JustRate", &RatePanel::JustRate, true}};
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(1, stored(0, 0), {0, -1, -1, -1});
    // The panel's background also keeps swipes off the board; here only the brake may.
    object("Rate Panel").getComponent<pf::Image>()->raycastTarget = false;
    data().RateCall();
    step(1);
    (panel().*c.choose)();

    const auto opened = world().recorder().ofKind("open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].detail, storePageAddress());
    EXPECT_EQ(data().ratingBrake, c.staysOpen);
    EXPECT_EQ(object("Rate Panel").activeSelf(), c.staysOpen);
    const auto& triggers = object("Rate Panel").getComponent<pf::Animator>()->triggers();
    EXPECT_EQ(triggers, c.staysOpen ? std::vector<std::string>{} : std::vector<std::string>{"Close"});
    EXPECT_EQ(swipeMoves(Directions::right), !c.staysOpen);

    world().input().pressKey(pf::Key::Escape);
    step(1);
    EXPECT_EQ(recorded("quit"), c.staysOpen ? 0u : 1u) << "an open prompt takes the back key";
    EXPECT_FALSE(object("Rate Panel").activeSelf());
  }
}

TEST_F(GameScene, PanelRegistersItsOwnButtonOnItsFirstStartOnly) {
  start(1, stored(0, 0), {0, 0, -1, -1});
  pf::Button& own = button("Rate");
  panel().button = &own;
  pf::Button* no = data().noButton.get();

  data().RateCall();
  EXPECT_EQ(back().button.get(), no) << "the prompt registers its decline button as it opens";
  step(1);
  EXPECT_EQ(back().button.get(), &own) << "the panel's first start registers its own";
  panel().Hide();

  data().RateCall();  // the second flag: the prompt opens again
  ASSERT_TRUE(data().ratingBrake);
  step(1);
  EXPECT_EQ(back().button.get(), no) << "a panel that started once does not start again";
}

}  // namespace
}  // namespace tomeli
