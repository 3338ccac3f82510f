// The whole game from the intro, played headless through GameRun with the shipped levels and
// a save folder of its own: first start, the language chosen, the first level cleared by its
// swipes, a restart on the same save, and the rating prompt holding the board.
#include "app/game_run.h"

#include <gtest/gtest.h>

#include "play/temp_folder.h"
#include "scenes/pack.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/movement.h"
#include "menus/localization.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "progress/save_file.h"
#include "scenes/labels.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

namespace fs = std::filesystem;

// Drives a GameRun frame by frame, or a script through runScript, and compares the scene, the
// recorder and the save file with what the play should have caused. The helpers depend on order:
// enterGame comes first, since the others look up objects of the game scene, then the language is
// confirmed, then clearFirstLevel, and nextLevelBuilt directly after it, while the cleared level
// is still the current one. Each wait has a limit of frames, so a game that never gets there fails
// the test instead of hanging it. Live state is read through DataHolder::instance and the stored
// state through saved(), which lets a test tell a changed value from a written one.
class GameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
    LevelPack pack = loadLevelPack();
    ASSERT_TRUE(pack.errors.empty());
    // Clearing the first level has to lead to a second one, which the tests go on to look at.
    ASSERT_GE(pack.levels.size(), 2u);
    setup_.levels = pack.levels;
  }

  // Plays the intro until the game scene has started and built its level.
  static void enterGame(GameRun& run) {
    for (int f = 0; f < 600 && run.world().sceneIndex() != 1; ++f) run.step();
    // A failed ASSERT returns from this helper only; the test that called it carries on.
    ASSERT_EQ(run.world().sceneIndex(), 1) << "the intro never loaded the game scene";
    run.step(2);
  }
  static pf::GameObject& object(GameRun& run, const std::string& name) {
    pf::GameObject* o = run.world().findByName(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Positions in the order findAll gives the blocks. Two such lists taken on one level are equal
  // only if no block has moved between them.
  static std::vector<pf::Vec3> blocks(GameRun& run) {
    std::vector<pf::Vec3> out;
    for (Movement* m : run.world().findAll<Movement>()) out.push_back(m->transform().position());
    return out;
  }
  // The first level cleared by its two swipes; the time of the clear.
  static double clearFirstLevel(GameRun& run) {
    run.swipe('R');
    EXPECT_TRUE(run.settle());
    run.swipe('U');
    // The second swipe is not settled: stepping stops at the first analytics event, which marks
    // the clear. This needs a run that has recorded no such event before, and the count of one
    // below checks that.
    for (int f = 0; f < 120 && run.world().recorder().ofKind("analytics").empty(); ++f) run.step();
    const auto cleared = run.world().recorder().ofKind("analytics");
    EXPECT_EQ(cleared.size(), 1u);
    return cleared.empty() ? 0 : cleared[0].time;
  }
  // Steps until the loader replaces the level; the time it did.
  static double nextLevelBuilt(GameRun& run) {
    // The old level is kept only as an address to compare with and is not read through, since the
    // object may be gone once the loader replaces it.
    const pf::GameObject* old = run.world().findOne<LevelLoader>()->currentLevel.get();
    for (int f = 0; f < 600; ++f) {
      run.step();
      if (run.world().findOne<LevelLoader>()->currentLevel.get() != old) return run.world().time();
    }
    ADD_FAILURE() << "no new level";
    return 0;
  }
  // Reads the file afresh at every call. A file that is missing and one that does not decode both
  // come back as nullopt.
  std::optional<SaveRecord> saved() const {
    FileRead f = readFileBounded(dir_ + "/pavroth_tomeli.dat");
    return f.status == ReadStatus::ok ? decodeSaveRecord(f.bytes) : std::nullopt;
  }

  // GoogleTest makes a new fixture for each test, so every test starts with an empty folder and no
  // save carries over.
  TempFolder folder_{"tomeli-run"};
  std::string dir_;
  GameSetup setup_;
};

TEST_F(GameRunTest, FirstStartChoosesALanguageClearsTheFirstLevelAndRestartsWhereItLeft) {
  {
    // The inner block destroys this run before `again` is made on the same folder, as a restart of
    // the game would.
    GameRun run(setup_, dir_, nullptr);
    enterGame(run);
    EXPECT_FALSE(saved()) << "nothing is written before the language is confirmed";
    DataHolder& data = *DataHolder::instance;
    EXPECT_EQ(data.record(), SaveRecord{});
    EXPECT_TRUE(object(run, "Language Panel").activeSelf());
    EXPECT_EQ(run.levelOnBoard(), 0);

    // The chooser starts at language 0, so two taps reach 2, which is shown as Deutsch and must be
    // saved as languageID 2.
    ASSERT_TRUE(run.tap("Language Next"));
    ASSERT_TRUE(run.tap("Language Next"));
    EXPECT_EQ(object(run, "Language Name").getComponent<pf::Text>()->text, "Deutsch");
    ASSERT_TRUE(run.tap("Language OK"));
    EXPECT_FALSE(object(run, "Language Panel").activeSelf());
    auto file = saved();
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->languageDone);
    EXPECT_EQ(file->languageID, 2);
    EXPECT_EQ(object(run, "Tip").getComponent<pf::Text>()->text, withLineBreaks(label("tip").German))
        << "the labels follow the confirmed language";

    const double cleared = clearFirstLevel(run);
    const double built = nextLevelBuilt(run);
    // Both times come from the run itself, so the 3.1 seconds between the clear and the next level
    // can be checked far more finely than one frame.
    EXPECT_NEAR(built - cleared, 3.1, 1e-6);
    EXPECT_EQ(run.levelOnBoard(), 1);
    file = saved();
    ASSERT_TRUE(file);
    // Level numbers count from 0 in the save: 1 is the second level, whose object is named "Level
    // 2" after the restart.
    EXPECT_EQ(file->levelID, 1);
    EXPECT_EQ(file->clearedLevels, 1);
    EXPECT_FALSE(object(run, "Tip").activeSelf());

    // A setting changed now reaches the file only with the quit, through a state object
    // that the confirmed language switched off.
    ASSERT_TRUE(run.tap("Menu"));
    ASSERT_TRUE(run.tap("Music"));
    ASSERT_TRUE(run.tap("Close"));
    EXPECT_TRUE(data.musicOff);
    EXPECT_FALSE(saved()->musicOff);
    EXPECT_FALSE(object(run, "Data Holder").activeSelf());
    run.quit();
    EXPECT_TRUE(run.quitted());
    EXPECT_TRUE(saved()->musicOff);
  }

  GameRun again(setup_, dir_, nullptr);
  enterGame(again);
  EXPECT_FALSE(object(again, "Language Panel").activeSelf()) << "a confirmed language skips the chooser";
  DataHolder& data = *DataHolder::instance;
  EXPECT_EQ(again.levelOnBoard(), 1);
  EXPECT_EQ(data.clearedLevels, 1);
  EXPECT_EQ(data.languageID, 2);
  EXPECT_TRUE(data.musicOff);
  EXPECT_FALSE(object(again, "Music Player").activeSelf());
  EXPECT_EQ(again.world().findOne<LevelLoader>()->currentLevel->name, "Level 2");
  EXPECT_TRUE(object(again, "Previous").getComponent<pf::Button>()->interactable);
  // The second level is on the board and only the first is cleared, so there is a way back but
  // none forward yet.
  EXPECT_FALSE(object(again, "Next").getComponent<pf::Button>()->interactable);
  ASSERT_TRUE(again.tap("Menu"));
  again.step();  // the panel's labels start, and localise, in the frame after it opens
  EXPECT_EQ(object(again, "Settings Title").getComponent<pf::Text>()->text, label("settings").German);
}

TEST_F(GameRunTest, RatingPromptAfterARateLevelHoldsTheNextLevelUntilItCloses) {
  // Level 0 is the one clearFirstLevel clears, so the prompt is due after the very first clear. It
  // is set before the run is made from setup_.
  setup_.rate1 = 0;
  GameRun run(setup_, dir_, nullptr);
  enterGame(run);
  ASSERT_TRUE(run.tap("Language OK"));
  const double cleared = clearFirstLevel(run);

  DataHolder& data = *DataHolder::instance;
  for (int f = 0; f < 300 && !data.ratingBrake; ++f) run.step();
  const double opened = run.world().time();
  ASSERT_TRUE(data.ratingBrake);
  // The prompt opens 1.9 seconds after the clear and the next level is still built at 3.1, so it
  // does not delay the change of level; it only holds play on the new board.
  EXPECT_NEAR(opened - cleared, 1.9, 1e-6);
  EXPECT_TRUE(object(run, "Rate Panel").activeSelf());

  const double built = nextLevelBuilt(run);
  EXPECT_NEAR(built - cleared, 3.1, 1e-6);
  ASSERT_EQ(run.levelOnBoard(), 1);
  EXPECT_TRUE(saved()->rate1Done) << "the flag goes out with the level change";
  run.step(2);

  // Taken after the new level is built and has run two frames, so the list holds the new blocks
  // and not those of the cleared level.
  const auto before = blocks(run);
  run.swipe('R');
  run.wait(1);
  EXPECT_EQ(blocks(run), before) << "the new level waits for the prompt";
  EXPECT_TRUE(data.ratingBrake);

  run.backKey();
  EXPECT_FALSE(data.ratingBrake);
  EXPECT_FALSE(object(run, "Rate Panel").activeSelf());
  EXPECT_FALSE(run.quitted()) << "the back key closed the prompt";
  // The same swipe that did nothing before now moves a block, which shows that the prompt held the
  // board and not a wall beside the block.
  run.swipe('R');
  EXPECT_TRUE(run.settle());
  EXPECT_NE(blocks(run), before);

  // With no prompt open the back key quits. The single quit event below shows that the first press
  // recorded none.
  run.backKey();
  EXPECT_TRUE(run.quitted());
  EXPECT_EQ(run.world().recorder().ofKind("quit").size(), 1u);
  EXPECT_TRUE(saved()->rate1Done);
}

// ---- the command-line script ----

std::string writeScript(const std::string& dir, const std::string& text) {
  // Every call overwrites the same file, so a path from an earlier call then leads to the newer
  // text. The fixed name is what error messages quote, as in "script.txt:1".
  const std::string path = dir + "/script.txt";
  std::ofstream(path) << text;
  return path;
}

TEST_F(GameRunTest, ScriptReportsTheRunWithTimes) {
  // "swipe RU" is two swipes in one command, and "wait 4" outlasts the 3.1 seconds until the next
  // level is built.
  const std::string script = writeScript(dir_, "wait 6\ntap Language OK\nswipe RU  # the first level\nwait 4\nquit\n");
  std::ostringstream out, err;
  ASSERT_EQ(runScript({script, "--data", dir_ + "/save"}, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  // Each report line: the time, two blanks, what happened.
  std::vector<std::pair<double, std::string>> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) {
    // The search starts at 2 so that blanks in front of a short time are not taken for the gap
    // after it; stod skips such blanks by itself.
    const size_t gap = line.find("  ", 2);
    ASSERT_NE(gap, std::string::npos) << line;
    lines.push_back({std::stod(line.substr(0, gap)), line.substr(gap + 2)});
  }
  // Gives the time of the first line that starts with the prefix. A missing line fails the test
  // here, whatever the comparison makes of the -1.
  auto at = [&](const std::string& prefix) {
    for (auto& [t, what] : lines)
      if (what.rfind(prefix, 0) == 0) return t;
    ADD_FAILURE() << "no line '" << prefix << "'";
    return -1.0;
  };
  // The scene may load and build its level at the same printed time, so the small addition turns
  // "before" into "not after".
  EXPECT_LT(at("scene 1 loaded"), at("level 0 built: First steps") + 1e-9);
  EXPECT_GT(at("save: levelID=0 clearedLevels=0 languageID=0"), at("scene 1 loaded"));
  // These times are read back from printed text, so the tolerance is wider than the 1e-6 used on
  // the run itself.
  EXPECT_NEAR(at("level 1 built: " + loadLevelPack().levels[1].title) - at("analytics: 1"), 3.1, 0.0015);
  EXPECT_EQ(lines.back().second.rfind("save: levelID=1 clearedLevels=1", 0), 0u) << "the quit saves last";
  EXPECT_EQ(lines[lines.size() - 2].second, "quit notification");
}

// A folder that takes no file: every save fails, the report shows the values each tried to
// write, the player is told once in their language, and the run ends with the status 1.
TEST_F(GameRunTest, FailedSavesAreReportedToldOnceAndEndTheRunNonZero) {
  // A plain file stands where the save folder should be, so making the folder fails whatever
  // rights the user running the test has.
  const std::string plain = dir_ + "/plain";
  { std::ofstream(plain) << "x"; }
  const std::string script = writeScript(dir_, "wait 6\ntap Language OK\nswipe RU\nwait 4\nquit\n");
  std::ostringstream out, err;
  EXPECT_EQ(runScript({script, "--data", plain}, out, err), 1);
  EXPECT_NE(err.str().find("progress not saved to " + plain + "/pavroth_tomeli.dat"), std::string::npos) << err.str();
  const std::string report = out.str();
  // These are the values after the first clear, so the game played on past the save that had
  // already failed when the language was confirmed.
  EXPECT_NE(report.find("save FAILED (cannot make the folder " + plain + "), tried: levelID=1 clearedLevels=1"),
            std::string::npos) << report;
  size_t told = 0;
  // The first search wants the full message but the later ones take any notice, so a second notice
  // of any kind after it would make the count 2.
  for (size_t at = report.find("notice: Progress could not be saved"); at != std::string::npos;
       at = report.find("notice: ", at + 1))
    ++told;
  EXPECT_EQ(told, 1u) << report;
}

// Progress that cannot be read is kept beside the new save, and the player is told.
TEST_F(GameRunTest, AnUnreadableSaveIsKeptAndThePlayerTold) {
  const std::string save = dir_ + "/save";
  std::filesystem::create_directories(save);
  { std::ofstream(save + "/pavroth_tomeli.dat") << "not a record"; }
  const std::string script = writeScript(dir_, "wait 6\ntap Language OK\nquit\n");
  std::ostringstream out, err;
  // Setting an unreadable save aside is not a failure of the run, unlike a save that cannot be
  // written, which ends it with 1.
  EXPECT_EQ(runScript({script, "--data", save}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("notice: Saved progress could not be read; the file is kept"), std::string::npos);
  // The kept file's name goes on after the hyphen; only the fixed part is compared.
  EXPECT_NE(out.str().find("unreadable save kept as " + save + "/pavroth_tomeli.dat.unreadable-"), std::string::npos)
      << out.str();
}

TEST_F(GameRunTest, BadScriptsStopWithTheLineAndNoRun) {
  // "nan" and "-1" do parse as numbers, so they are refused by the range and not by the message
  // for "soon". Cases with a good first line show that the reported number is that of the bad
  // line.
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"wait soon\n", "script.txt:1: wait needs a number of seconds"},
      {"wait 1\nwait nan\n", "script.txt:2: wait needs 0 to 3600 seconds"},
      {"wait -1\n", "script.txt:1: wait needs 0 to 3600 seconds"},
      {"swipe RX\n", "script.txt:1: 'X' is not a swipe"},
      {"swipe\n", "script.txt:1: swipe needs R, L, U or D"},
      {"tap Nowhere\n", "script.txt:1: no control named 'Nowhere' on screen"},
      {"key home\n", "script.txt:1: the only key is 'back'"},
      {"# fine\njump\n", "script.txt:2: unknown command 'jump'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::ostringstream out, err;
    EXPECT_EQ(runScript({writeScript(dir_, c.script), "--data", dir_ + "/save"}, out, err), 2);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  std::ostringstream out, err;
  // A script file that does not exist gives 1, while a call without a script gives 2, the status
  // for bad usage.
  EXPECT_EQ(runScript({dir_ + "/no-such-script.txt", "--data", dir_}, out, err), 1);
  EXPECT_EQ(runScript({}, out, err), 2);
}

}  // namespace
}  // namespace tomeli
