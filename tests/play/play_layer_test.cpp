// The play layer in the whole game: undo and restart put every kind of piece back exactly
// (and the restored board plays on as the original), never during a clear; the counter,
// the marks and the best counts; the hint hand; level select; the end of the pack.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board/target_point.h"
#include "platform/render.h"
#include "play/session.h"
#include "progress/level_loader.h"
#include "progress/save_file.h"
#include "progress/save_record.h"
#include "play/solver.h"
#include "play_fixture.h"

namespace tomeli {
namespace {

// Shipped levels with every kind of piece: blocks that pack, doors (a block left standing on
// the door it came out of), rotators after a turn, changers and the paths they recolour.
const char* const kBoards[] = {"round-trip.lvl", "portal.lvl", "back-door.lvl", "carousel.lvl", "revolving-door.lvl",
                               "changer.lvl", "second-coat.lvl", "finale.lvl"};

TEST(PlayLayer, UndoAndRestartPutEveryPieceBackAndTheBoardPlaysOnAsBefore) {
  for (const char* file : kBoards) {
    SCOPED_TRACE(file);
    const LevelDesc level = shippedLevel(file);
    const SolveResult solved = solveLevel(level);
    ASSERT_EQ(solved.outcome, SolveResult::Outcome::solved);
    TempFolder dir;
    PlayedGame g({level}, dir.path());
    const std::string start = g.key();
    // A wrong swipe that moves a block, taken back to the board it found (a swipe that moved
    // nothing may have readied the arms before it); then a restart with nothing to undo.
    std::string found = start;
    for (char c : std::string("RLUD")) {
      if (c == solved.solution[0]) continue;
      found = g.key();
      g.swipe(c);
      if (g.layer().swipes() > 0) break;
    }
    g.play("undo");
    ASSERT_EQ(g.key(), found);
    g.play("restart");
    ASSERT_EQ(g.key(), start);
    // The solution but its last swipe.
    const std::string moves = solved.solution.substr(0, solved.solution.size() - 1);
    ASSERT_GE(moves.size(), 1u);

    std::vector<std::string> seen{g.key()};
    for (char c : moves) {
      g.swipe(c);
      seen.push_back(g.key());
    }
    const int swipes = g.layer().swipes();
    ASSERT_GT(swipes, 0);
    // Back one swipe at a time, through every state seen (a blocked swipe counts none).
    for (int back = 0; back < swipes; ++back) {
      g.play("undo");
      EXPECT_EQ(g.layer().swipes(), swipes - back - 1);
    }
    EXPECT_EQ(g.key(), start);
    // Played again from the restored start, the same swipes reach the same states...
    for (size_t i = 0; i < moves.size(); ++i) {
      g.swipe(moves[i]);
      EXPECT_EQ(g.key(), seen[i + 1]) << "after " << moves.substr(0, i + 1);
    }
    // ... and from a state restored after them, too; the last swipe then clears.
    g.play("undo");
    g.swipe(moves.back());
    EXPECT_EQ(g.key(), seen.back());
    g.swipe(solved.solution.back());
    g.run->wait(0.5);
    EXPECT_TRUE(g.won());
  }
}

TEST(PlayLayer, RestartIsUndoneAndNothingRunsDuringAClear) {
  TempFolder dir;
  PlayedGame g(shippedLevels(), dir.path());
  const std::string start = g.key();
  g.swipe('R');
  const std::string moved = g.key();
  ASSERT_NE(moved, start);
  Controls* c = g.run->world().findOne<Controls>();
  ASSERT_TRUE(c->rightSwipeHandTut);
  EXPECT_FALSE(c->rightSwipeHandTut->activeSelf()) << "the right swipe took its tutorial hand away";
  g.play("restart");
  EXPECT_EQ(g.key(), start);
  EXPECT_EQ(g.layer().swipes(), 0);
  EXPECT_TRUE(c->rightSwipeHandTut->activeSelf()) << "and the restart brings it back";
  g.play("undo");
  EXPECT_EQ(g.key(), moved) << "undo takes the restart back";
  EXPECT_EQ(g.layer().swipes(), 1);
  g.play("undo");
  g.play("undo");
  EXPECT_EQ(g.layer().lastAction(), "undo: nothing to take back");

  // The clearing swipe, then an undo asked for at once: the clear goes on, the undo is dropped.
  g.swipe('R');
  g.run->swipe('U');
  g.layer().Undo();
  for (int f = 0; f < 400 && g.data().levelID == 0; ++f) g.run->step();
  g.run->step();
  EXPECT_EQ(g.data().levelID, 1);
  EXPECT_FALSE(g.layer().waiting());
  EXPECT_EQ(g.layer().swipes(), 0);
}

TEST(PlayLayer, AStateSavedWithinAStayCheckClearsWhenPutBackAsItWouldHave) {
  TempFolder dir;
  PlayedGame g(shippedLevels(), dir.path());
  g.swipe('R');
  // The clearing swipe, and the next one the moment the block has come to rest on its
  // target, before its stay check looks: the block leaves and the level stays.
  g.run->swipe('U');
  Controls* c = g.run->world().findOne<Controls>();
  for (int f = 0; f < 120 && !c->atRest(); ++f) g.run->step();
  g.run->swipe('D');
  g.run->wait(1);
  ASSERT_FALSE(g.won());
  ASSERT_EQ(g.layer().swipes(), 3);
  // Undo puts back the board as the third swipe found it: on its target, so it clears.
  g.play("undo");
  g.run->wait(0.5);
  EXPECT_TRUE(g.won());
}

TEST(PlayLayer, CounterMarksAndBestCountsSurviveARestartOfTheGame) {
  TempFolder dir;
  {
    PlayedGame g(shippedLevels(), dir.path());
    EXPECT_EQ(g.layer().counterText(), "0 / par 2");
    // Level 1 in four swipes (out of par), then again in two (in par: the mark).
    g.swipe('R');
    g.swipe('L');
    EXPECT_EQ(g.layer().counterText(), "2 / par 2");
    g.swipe('R');
    g.swipe('U');
    g.run->wait(4);
    ASSERT_EQ(g.data().levelID, 1);
    EXPECT_EQ(g.layer().records().levels.at("first.lvl").best, 4);
    EXPECT_FALSE(g.layer().records().levels.at("first.lvl").inPar);
    g.play("select", 1);
    ASSERT_EQ(g.data().levelID, 0);
    EXPECT_EQ(g.layer().counterText(), "0 / par 2  best 4");
    g.swipe('R');
    g.swipe('U');
    g.run->wait(4);
    // Out of par once more: the best and the mark stay.
    g.play("select", 1);
    for (char c : std::string("RLRU")) g.swipe(c);
    g.run->wait(4);
    g.play("select", 1);
    g.layer().ToggleMarks();
    g.run->quit();
  }
  PlayedGame g(shippedLevels(), dir.path());
  ASSERT_EQ(g.data().levelID, 0);
  EXPECT_EQ(g.layer().counterText(), "0 / par 2  ★  best 2");
  EXPECT_TRUE(g.layer().records().colourMarks);
  EXPECT_TRUE(g.layer().records().levels.at("first.lvl").inPar);
  EXPECT_EQ(g.layer().records().levels.at("first.lvl").best, 2);
  // The marks are on: every block and target carries its colour's shape.
  g.run->step();
  for (Movement* m : g.run->world().findAll<Movement>()) {
    pf::Transform* mark = (m->myBlock ? m->myBlock.get() : &m->transform())->find("Mark");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->gameObject().activeSelf());
  }
}

TEST(PlayLayer, MarksAreOneShapePerColourTheSameOnABlockAndItsTargets) {
  TempFolder dir;
  PlayedGame g({shippedLevel("long-division.lvl")}, dir.path());  // five colours
  g.layer().ToggleMarks();
  g.run->step();
  std::map<std::string, std::string> shapeOfColour;
  auto check = [&](pf::Transform& on, pf::Color c) {
    pf::Transform* mark = on.find("Mark");
    ASSERT_NE(mark, nullptr);
    const std::string sprite = mark->gameObject().getComponent<pf::SpriteRenderer>()->sprite;
    const std::string colour = std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    auto [it, fresh] = shapeOfColour.emplace(colour, sprite);
    EXPECT_EQ(it->second, sprite) << "one shape for one colour";
  };
  for (Movement* m : g.run->world().findAll<Movement>()) check(m->myBlock ? *m->myBlock : m->transform(), m->myColor);
  for (TargetPoint* t : g.run->world().findAll<TargetPoint>()) check(t->transform(), t->myColor);
  std::set<std::string> shapes;
  for (auto& [colour, sprite] : shapeOfColour) shapes.insert(sprite.substr(0, sprite.rfind('-')));
  EXPECT_EQ(shapes.size(), shapeOfColour.size()) << "distinct shapes for distinct colours";
  EXPECT_EQ(shapes.size(), 5u);
}

TEST(PlayLayer, TheHintHandShowsTheSolversNextSwipeOrSaysUndoIsNeeded) {
  Directions d;
  {
    // One game at a time on a thread: the second's state object would give way to the first's.
    TempFolder dir;
    PlayedGame g(shippedLevels(), dir.path());
    g.play("hint");
    ASSERT_TRUE(g.layer().hintShown(d));
    EXPECT_EQ(d, Directions::right);
    EXPECT_EQ(g.layer().lastAction(), "hint: R");
    g.swipe('R');
    EXPECT_FALSE(g.layer().hintShown(d)) << "a swipe takes the hand away";
    g.play("hint");
    ASSERT_TRUE(g.layer().hintShown(d));
    EXPECT_EQ(d, Directions::up);
  }

  // A board with no way out: two blocks of one colour, one target between walls.
  const char* text =
      "title: Stuck\npar: 1\nbase: #101010\nconnector: #808080\ncolor r: #ff0000\ngrid:\n"
      "#####\n#r#R#\n#####\n";
  ParseResult parsed = parseLevel(text, "stuck.lvl");
  ASSERT_TRUE(parsed.level);
  TempFolder dir2;
  PlayedGame stuck({*parsed.level}, dir2.path());
  stuck.play("hint");
  EXPECT_FALSE(stuck.layer().hintShown(d));
  EXPECT_EQ(stuck.layer().lastAction(), "hint: no solution from here, undo or restart");
  EXPECT_EQ(stuck.run->world().findByName("Hint Message")->getComponent<pf::Text>()->text,
            "No way to clear from here: undo or restart");
}

TEST(PlayLayer, AHintInSlicesShowsItsHandFramesLaterWhileTheGameRuns) {
  TempFolder dir;
  GameSetup setup;
  setup.levels = {shippedLevels().back()};
  PlayOptions o;
  o.hints = HintSearch::Mode::slices;
  GameRun run(setup, dir.path(), nullptr, o);
  run.wait(5);
  run.tap("Language OK");
  run.settle();
  PlayLayer& layer = *run.world().findOne<PlayLayer>();
  layer.Hint();
  const double asked = run.world().time();
  Directions d;
  while (!layer.hintShown(d) && run.world().time() < asked + 60) run.step();
  ASSERT_TRUE(layer.hintShown(d));
  EXPECT_GT(run.world().time() - asked, 0.1) << "spread over frames";
  EXPECT_EQ(std::string(1, swipeChar(d)), solveLevel(setup.levels[0]).solution.substr(0, 1));
}

TEST(PlayLayer, AHintFoundBesideTheGameLeavesItsProgressAndItsSoundsAlone) {
  for (HintSearch::Mode mode : {HintSearch::Mode::now, HintSearch::Mode::slices}) {
    TempFolder dir;
    SaveRecord saved;
    saved.levelID = 5;
    saved.clearedLevels = 7;
    saved.languageDone = true;
    GameSetup setup;
    setup.levels = shippedLevels();
    writeProgress(dir.path(), setup.levels, saved);
    PlayOptions o;
    o.hints = mode;
    GameRun run(setup, dir.path(), nullptr, o);
    run.wait(5);
    run.settle();
    ASSERT_EQ(DataHolder::instance->levelID, 5);
    PlayLayer& layer = *run.world().findOne<PlayLayer>();
    const size_t sounds = run.world().recorder().ofKind("sound").size();
    const size_t haptics = run.world().recorder().ofKind("haptic").size();
    layer.Hint();
    Directions d;
    for (int f = 0; f < 6000 && !layer.hintShown(d); ++f) run.step();
    ASSERT_TRUE(layer.hintShown(d));
    EXPECT_EQ(DataHolder::instance->levelID, 5);
    EXPECT_EQ(DataHolder::instance->clearedLevels, 7);
    EXPECT_EQ(run.world().recorder().ofKind("sound").size(), sounds) << "the search's swipes are silent here";
    EXPECT_EQ(run.world().recorder().ofKind("haptic").size(), haptics);
    EXPECT_TRUE(run.world().findOne<LevelLoader>()->currentLevel);
  }
}

TEST(PlayLayer, LevelSelectOffersTheLevelsReachedWithTheirMarks) {
  TempFolder dir;
  PlayedGame g(shippedLevels(), dir.path());
  g.swipe('R');
  g.swipe('U');
  g.run->wait(4);
  ASSERT_EQ(g.data().levelID, 1);
  ASSERT_TRUE(g.run->tap("Levels"));
  g.run->step();
  const auto& buttons = g.run->world().findOne<PlayLink>()->levelButtons;
  EXPECT_TRUE(buttons[0]->gameObject().activeSelf());
  EXPECT_TRUE(buttons[1]->gameObject().activeSelf());
  EXPECT_FALSE(buttons[2]->gameObject().activeSelf()) << "a level not reached is not offered";
  EXPECT_EQ(buttons[0]->transform().children()[0]->gameObject().getComponent<pf::Text>()->text, "1★");
  EXPECT_FALSE(buttons[1]->interactable) << "the level on the board";
  ASSERT_TRUE(g.run->tap("Level 1"));
  EXPECT_EQ(g.data().levelID, 0);
  EXPECT_FALSE(g.run->world().findByName("Level Panel")->activeSelf());
  g.play("select", 3);
  EXPECT_EQ(g.data().levelID, 0) << "level 3 is not reached";
}

TEST(LevelPages, AChapterAPageAndALongOneRunsOn) {
  struct Case {
    int levels;
    std::vector<Chapter> chapters;
    std::vector<LevelPage> pages;
  };
  const Case cases[] = {
      {100, {}, {{"", 0, 48}, {"", 48, 48}, {"", 96, 4}}},
      {10, {{"One", 0}, {"Two", 4}}, {{"One", 0, 4}, {"Two", 4, 6}}},
      {60, {{"One", 0}, {"Long", 2}}, {{"One", 0, 2}, {"Long", 2, 48}, {"Long", 50, 10}}},
      {5, {{"Late", 3}}, {{"", 0, 3}, {"Late", 3, 2}}},  // levels before the first chapter
  };
  for (const Case& c : cases) {
    const std::vector<LevelPage> pages = levelPages(c.levels, c.chapters);
    ASSERT_EQ(pages.size(), c.pages.size()) << c.levels;
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].title, c.pages[i].title);
      EXPECT_EQ(pages[i].first, c.pages[i].first);
      EXPECT_EQ(pages[i].count, c.pages[i].count);
    }
  }
}

// With more levels than a page holds, the panel opens on the chapter of the level in play,
// turns only to chapters reached, and never lays two levels on one spot.
TEST(PlayLayer, LevelSelectShowsAChapterAPage) {
  std::vector<LevelDesc> levels = shippedLevels();
  levels.resize(5);
  TempFolder dir;
  PlayedGame g(levels, dir.path(), {{"Start", 0}, {"Then", 2}, {"Last", 4}});
  for (int i = 0; i < 2; ++i) {
    for (char c : solveLevel(levels[static_cast<size_t>(i)]).solution) g.swipe(c);
    g.run->wait(4);
  }
  ASSERT_EQ(g.data().levelID, 2);
  ASSERT_TRUE(g.run->tap("Levels"));
  g.run->step();
  PlayLink* link = g.run->world().findOne<PlayLink>();
  auto shown = [&] {
    std::string s = link->pageTitle->text + ":";
    for (size_t i = 0; i < link->levelButtons.size(); ++i)
      if (link->levelButtons[i]->gameObject().activeSelf()) s += " " + std::to_string(i + 1);
    return s;
  };
  EXPECT_EQ(shown(), "Then: 3");
  EXPECT_TRUE(link->pagePrevious->gameObject().activeSelf());
  EXPECT_FALSE(link->pageNext->gameObject().activeSelf()) << "the last chapter is not reached";
  ASSERT_TRUE(g.run->tap("Levels Previous"));
  g.run->step();
  EXPECT_EQ(shown(), "Start: 1 2");
  EXPECT_FALSE(link->pagePrevious->gameObject().activeSelf());
  EXPECT_EQ(link->levelButtons[0]->gameObject().getComponent<pf::Image>()->rect.y,
            link->levelButtons[2]->gameObject().getComponent<pf::Image>()->rect.y)
      << "each chapter's first level on the page's first row";
  ASSERT_TRUE(g.run->tap("Levels Close"));
  g.run->step();
  ASSERT_TRUE(g.run->tap("Levels"));
  g.run->step();
  EXPECT_EQ(shown(), "Then: 3") << "it opens again on the level in play";
}

TEST(PlayLayer, ClearingTheLastLevelShowsTheEndOfThePackBeforeTheFirstAgain) {
  std::vector<LevelDesc> two = shippedLevels();
  two.resize(2);
  TempFolder dir;
  PlayedGame g(two, dir.path());
  for (const LevelDesc& l : two) {
    for (char c : solveLevel(l).solution) g.swipe(c);
    g.run->wait(4);
  }
  EXPECT_EQ(g.data().levelID, 0);
  pf::GameObject* end = g.run->world().findByName("End Panel");
  ASSERT_TRUE(end->activeSelf());
  EXPECT_EQ(g.run->world().findByName("End Text")->getComponent<pf::Text>()->text, "Levels cleared in par: 2 / 2");
  // The panel holds the board until the player goes on.
  const std::string before = g.key();
  g.swipe('R');
  EXPECT_EQ(g.key(), before);
  ASSERT_TRUE(g.run->tap("Play Again"));
  EXPECT_FALSE(end->activeSelf());
  g.swipe('R');
  EXPECT_NE(g.key(), before);
}

}  // namespace
}  // namespace tomeli

namespace tomeli {
namespace {

TEST(PlayLayer, RunScriptUndoesRestartsHintsAndSelectsAndSaysWhatItDid) {
  TempFolder dir;
  const std::string script = dir.path() + "/comforts.script";
  {
    std::ofstream f(script);
    f << "wait 5\ntap Language OK\nhint\nswipe R\nundo\nundo\nswipe RL\nrestart\nselect 2\nswipe RU\nwait 4\n"
         "select 1\nhint\nquit\n";
  }
  std::ostringstream out, err;
  ASSERT_EQ(runScript({script, "--data", dir.path() + "/save"}, out, err), 0) << err.str();
  const std::string said = out.str();
  std::vector<std::string> actions;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);)
    for (const char* what : {"hint:", "undo:", "restart:", "select:"})
      if (line.find(std::string("  ") + what) != std::string::npos) actions.push_back(line.substr(line.find(what)));
  EXPECT_EQ(actions, (std::vector<std::string>{"hint: R", "undo: back to 0 swipes", "undo: nothing to take back",
                                                "restart: the level as it was built", "select: level 2 is not reached",
                                                "select: level 1", "hint: R"}))
      << said;

  std::ostringstream out2, err2;
  {
    std::ofstream f(script);
    f << "select x\n";
  }
  EXPECT_EQ(runScript({script, "--data", dir.path() + "/save"}, out2, err2), 2);
  EXPECT_NE(err2.str().find("select needs a level number"), std::string::npos) << err2.str();
}

}  // namespace
}  // namespace tomeli

namespace tomeli {
namespace {

TEST(PlayLayer, TheLanguageChooserIsReachableFromTheSettingsAtAnyTime) {
  TempFolder dir;
  PlayedGame g(shippedLevels(), dir.path());
  ASSERT_TRUE(g.data().languageDone);
  ASSERT_TRUE(g.run->tap("Menu"));
  ASSERT_TRUE(g.run->tap("Language"));
  EXPECT_FALSE(g.run->world().findByName("Settings Panel")->activeSelf());
  ASSERT_TRUE(g.run->world().findByName("Language Panel")->activeSelf());
  ASSERT_TRUE(g.run->tap("Language Next"));
  ASSERT_TRUE(g.run->tap("Language Next"));
  ASSERT_TRUE(g.run->tap("Language OK"));
  EXPECT_FALSE(g.run->world().findByName("Language Panel")->activeSelf());
  EXPECT_EQ(g.data().languageID, 2);
  g.run->step();
  EXPECT_EQ(g.layer().counterText(), "0 / Par 2");
  EXPECT_EQ(g.run->world().findByName("Tip")->getComponent<pf::Text>()->text.substr(0, 6), "Wische");
  // The settings, closed while the language changed, show it when they open again.
  ASSERT_TRUE(g.run->tap("Menu"));
  g.run->step();
  EXPECT_EQ(g.run->world().findByName("Language Label")->getComponent<pf::Text>()->text, "Sprache");
}

}  // namespace
}  // namespace tomeli
