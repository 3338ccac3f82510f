// The daily puzzle in the whole game: made between frames without disturbing the running
// game, opened from the menu's Daily button, and left again for the level the player was on,
// with the day's best in the records file and no level of the pack touched.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_run.h"
#include "play/daily.h"
#include "play/records.h"
#include "play/temp_folder.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "scenes/daily_level.h"
#include "scenes/play_link.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

const LocalDate kDay{2026, 12, 24};

class DailyGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DailyPuzzle p(kDay);
    while (!p.step(1)) {
    }
    expected_ = p.level();
    setup_.levels = loadLevelPack().levels;
    // Made a few milliseconds a frame on the game's own thread, as in the browser.
    setup_.daily = std::make_shared<DailyGame>(dir_.path(), kDay, false);
    run_ = std::make_unique<GameRun>(setup_, dir_.path(), nullptr);
    for (int f = 0; f < 600 && run_->world().sceneIndex() != 1; ++f) run_->step();
    run_->step(2);
    ASSERT_TRUE(run_->tap("Language OK"));
  }
  LevelLoader& loader() { return *run_->world().findOne<LevelLoader>(); }
  DailyLevel& daily() { return *run_->world().findOne<DailyLevel>(); }
  // Steps frames until the day's level is ready; the game's state object stays its own.
  void waitForTheLevel() {
    DataHolder* data = DataHolder::instance.get();
    for (int f = 0; f < 3000 && !setup_.daily->level(); ++f) run_->step();
    ASSERT_NE(setup_.daily->level(), nullptr);
    EXPECT_EQ(DataHolder::instance.get(), data) << "the headless proofs left the game's state alone";
    EXPECT_EQ(setup_.daily->level()->title, expected_.level.title);
  }

  TempFolder dir_{"tomeli-daily"};
  GeneratedLevel expected_;
  GameSetup setup_;
  std::unique_ptr<GameRun> run_;
};

TEST_F(DailyGameTest, TheDailyButtonPlaysTheDaysLevelAndAClearComesBackToTheSameLevel) {
  waitForTheLevel();
  ASSERT_TRUE(run_->tap("Menu"));
  ASSERT_TRUE(run_->tap("Daily"));
  EXPECT_TRUE(loader().sideLevel());
  EXPECT_TRUE(daily().playing());
  run_->step(2);
  const PlayLink& link = *run_->world().findOne<PlayLink>();
  EXPECT_EQ(link.counter->text.rfind(expected_.level.title, 0), 0u) << "the counter names the day's level: "
                                                                   << link.counter->text;
  const std::string& solution = expected_.difficulty.solution;
  // The level the player is on asks for a rating after its clear; the day's clear asks nothing.
  DataHolder::instance->rate1 = DataHolder::instance->levelID;
  const size_t before = run_->world().recorder().total();
  for (char c : solution) {
    run_->swipe(c);
    run_->settle();
  }
  run_->wait(4);
  const auto& events = run_->world().recorder().events();
  for (size_t i = before - run_->world().recorder().dropped(); i < events.size(); ++i)
    EXPECT_NE(events[i].kind, "analytics") << "the day's level is no level of the pack: " << events[i].detail;
  EXPECT_FALSE(DataHolder::instance->ratingBrake) << "the day's clear asks for no rating";
  EXPECT_FALSE(loader().sideLevel());
  EXPECT_EQ(run_->levelOnBoard(), 0) << "the day's clear does not move the sequence on";
  EXPECT_EQ(DataHolder::instance->clearedLevels, 0);
  const Records records = loadRecords(dir_.path());
  ASSERT_EQ(records.daily.count(kDay.text()), 1u);
  EXPECT_EQ(records.daily.at(kDay.text()), static_cast<int>(solution.size()));
  for (const auto& [file, r] : records.levels) EXPECT_EQ(r.best, 0) << file << " took the day's clear";
  ASSERT_TRUE(run_->tap("Menu"));
  EXPECT_NE(daily().status->text.find("best " + std::to_string(solution.size()) + " ★★★"), std::string::npos)
      << daily().status->text;
}

TEST_F(DailyGameTest, LeavingTheDaysLevelUnclearedRecordsNothing) {
  waitForTheLevel();
  ASSERT_TRUE(run_->tap("Menu"));
  ASSERT_TRUE(run_->tap("Daily"));
  run_->swipe(expected_.difficulty.solution[0]);
  run_->settle();
  ASSERT_TRUE(run_->tap("Next")) << "the way back is open even on the first level";
  EXPECT_FALSE(loader().sideLevel());
  EXPECT_EQ(run_->levelOnBoard(), 0);
  EXPECT_EQ(loadRecords(dir_.path()).daily.count(kDay.text()), 0u);
}

}  // namespace
}  // namespace tomeli
