// The settings menu, the texts and the language chooser, sharing and the service entry
// points. The menu and the chooser are tried in the real game scene with the shipped levels
// and a save in a temporary folder; single texts and controls on a bare world.
#include <gtest/gtest.h>

#include "play/temp_folder.h"
#include <stdlib.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "play/session.h"
#include "menus/localization.h"
#include "menus/services_links.h"
#include "menus/ui_manager.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "progress/save_file.h"
#include "scenes/game_scenes.h"
#include "scenes/labels.h"
#include "scenes/level_builder.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

namespace fs = std::filesystem;

// ---- settings menu and chooser in the game scene ----

class MenuScene : public ::testing::Test {
 protected:
  // The game scene with the shipped levels, started from `save`, one frame in.
  void start(const SaveRecord& save) {
    // With an empty path the save would be written to the root of the file system. A failed
    // assertion leaves only `start`, not the test that called it.
    ASSERT_FALSE(dir_.path().empty());
    // A test may call `start` several times: each call builds a new world, drops the previous one
    // and overwrites the save, so references taken from the old world are no longer valid.
    world_ = std::make_unique<pf::World>();
    world_->services().persistentDataPath = dir_.path();
    // Written before the scene is loaded, since the state object takes its settings from this file
    // as it comes up; the name must be the one the game looks for.
    ASSERT_TRUE(writeFileAtomically(dir_.path() + "/pavroth_tomeli.dat", encodeSaveRecord(save)));
    GameSetup setup;
    // The levels are taken over here, so a test that wants a changed level edits `pack_` before it
    // calls `start`.
    setup.levels = pack_.levels;
    addGameScenes(*world_, setup);
    world_->loadSceneNow(1);
    world_->step(kFrameTime);
    ASSERT_TRUE(DataHolder::instance);
  }

  pf::World& world() { return *world_; }
  DataHolder& data() { return *DataHolder::instance; }
  UI_Manager& menu() { return *world_->findOne<UI_Manager>(); }
  pf::GameObject& object(const std::string& name) {
    pf::GameObject* o = world_->findByName(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  pf::Button& button(const std::string& name) { return *object(name).getComponent<pf::Button>(); }
  std::string image(const std::string& name) { return button(name).targetGraphic->sprite; }
  size_t clicks() {
    size_t n = 0;
    // Adds 1 for each sound whose detail begins with the clip's name. The trailing space ends the
    // name, so a longer one with the same beginning does not count.
    for (const pf::Event& e : world_->recorder().ofKind("sound")) n += e.detail.rfind("uiClick ", 0) == 0;
    return n;
  }
  // Reads the test's own `pack_`, so a colour changed there before `start` is also the one
  // expected.
  pf::Color connector(int level) const { return toColor(pack_.levels[static_cast<size_t>(level)].connector); }

  LevelPack pack_ = loadLevelPack();

 private:
  // Declared before the world and therefore destroyed after it: the folder outlives everything
  // that may still use it.
  TempFolder dir_{"tomeli-menus"};
  std::unique_ptr<pf::World> world_;
};

// A save whose language is already confirmed, so the chooser closes by itself in the first frame
// and the menu can be tried without it.
SaveRecord confirmed() {
  SaveRecord r;
  r.languageDone = true;
  return r;
}

struct ToggleCase {
  const char* name;
  const char* button;
  // A pointer to the member lets one table drive three settings; the test reads the live value
  // through it after each press.
  bool DataHolder::*flag;
  // What the save holds for this setting. In the rows for the sound button it must agree with
  // `soundOff`, because the save takes its sound setting from there.
  bool stored;
  bool soundOff;  // the sound setting while this toggle is pressed
  const char *off, *on;
};

TEST_F(MenuScene, TogglesFlipTheirSettingShowItAndClickUnlessSoundIsOff) {
  const ToggleCase cases[] = {
      {"music on at start", "Music", &DataHolder::musicOff, false, false, "music-off", "music-on"},
      {"music off at start", "Music", &DataHolder::musicOff, true, false, "music-off", "music-on"},
      {"music with sound off", "Music", &DataHolder::musicOff, false, true, "music-off", "music-on"},
      {"sound on at start", "Sound", &DataHolder::soundOff, false, false, "sound-off", "sound-on"},
      {"sound off at start", "Sound", &DataHolder::soundOff, true, true, "sound-off", "sound-on"},
      {"cloud on at start", "Cloud", &DataHolder::icloudOff, false, false, "cloud-off", "cloud-on"},
      {"cloud off at start", "Cloud", &DataHolder::icloudOff, true, false, "cloud-off", "cloud-on"},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRecord save = confirmed();
    // Only the setting under test gets the stored value; the others stay on, so a button that
    // flips the wrong one is noticed.
    save.musicOff = c.flag == &DataHolder::musicOff && c.stored;
    save.soundOff = c.soundOff;
    save.icloudOff = c.flag == &DataHolder::icloudOff && c.stored;
    start(save);
    pf::GameObject& player = object("Music Player");
    EXPECT_EQ(image(c.button), c.stored ? c.off : c.on);
    EXPECT_EQ(player.activeSelf(), !data().musicOff);
    // Opened before the counts are taken, so that the sound of opening and a save it may cause
    // stay out of them.
    ASSERT_TRUE(button("Menu").press());
    const int saves = data().saveCount();

    // Two presses go there and back: the first must give the opposite of the stored value, the
    // second the stored value again.
    for (int press = 1; press <= 2; ++press) {
      SCOPED_TRACE("press " + std::to_string(press));
      const size_t before = clicks();
      ASSERT_TRUE(button(c.button).press());
      const bool now = data().*c.flag;
      EXPECT_EQ(now, press == 1 ? !c.stored : c.stored);
      EXPECT_EQ(image(c.button), now ? c.off : c.on);
      // The click is asked for after the flip: turning sound off is already silent.
      EXPECT_EQ(clicks() - before, data().soundOff ? 0u : 1u);
      // Checked for every toggle, not just for music: the player must follow `musicOff` alone and
      // stay as it was when sound or cloud is pressed.
      EXPECT_EQ(player.activeSelf(), !data().musicOff);
      EXPECT_EQ(player.getComponent<pf::AudioSource>()->isPlaying(), !data().musicOff);
    }
    EXPECT_EQ(data().saveCount(), saves) << "a setting waits for the next save";
  }
}

// The image shows off even when the save has haptics on, so it does not tell the setting. The
// stored value must come through the refused press unchanged.
TEST_F(MenuScene, HapticsButtonShowsOffAndTakesNoPress) {
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "haptics off" : "haptics on");
    SaveRecord save = confirmed();
    save.hapticOff = stored;
    start(save);
    ASSERT_TRUE(button("Menu").press());
    const size_t before = clicks();
    EXPECT_EQ(image("Haptics"), "haptic-off");
    EXPECT_FALSE(button("Haptics").interactable);
    EXPECT_FALSE(button("Haptics").press());
    EXPECT_EQ(data().hapticOff, stored);
    EXPECT_EQ(image("Haptics"), "haptic-off");
    EXPECT_EQ(clicks(), before);
  }
}

TEST_F(MenuScene, MenuImagesTakeTheConnectorColourOfEachNewLevel) {
  ASSERT_GE(pack_.levels.size(), 2u);
  // Set before `start`, which copies the levels. The alpha of 0.5 shows up a tint that takes over
  // only red, green and blue.
  pack_.levels[1].connector = {0.1f, 0.2f, 0.3f, 0.5f};  // all four components are copied
  start(confirmed());
  // Without this check an empty list would pass, as the loop in `tinted` would have nothing to
  // reject.
  ASSERT_FALSE(menu().images.empty());
  LevelLoader& loader = *world().findOne<LevelLoader>();
  // True only if every image is there and has exactly the level's colour; a missing image counts
  // as a failure.
  auto tinted = [&](int level) {
    for (auto& img : menu().images)
      if (!img || img->color != connector(level)) return false;
    return true;
  };
  EXPECT_TRUE(tinted(0));
  loader.LoadNextLevel();
  EXPECT_TRUE(tinted(1));
  // Going back must tint again, so the colour is tied to each load and not only to moving forward.
  loader.LoadPreviousLevel();
  EXPECT_TRUE(tinted(0));
}

struct ChooserStart {
  const char* name;
  bool languageDone;
  int languageID;
  const char* shown;
};

// The first frame decides: a confirmed language hides the panel and saves once; an open choice
// leaves the panel up and writes nothing.
TEST_F(MenuScene, ConfirmedLanguageConfirmsItselfAtOnceAndHidesTheChooser) {
  const ChooserStart cases[] = {
      {"confirmed", true, 2, "Deutsch"},
      {"not yet confirmed", false, 3, "Español"},
      {"stored id past the last", false, 12, "English"},
      {"stored id below the first", false, -1, "English"},
  };
  for (const ChooserStart& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRecord save;
    save.languageDone = c.languageDone;
    save.languageID = c.languageID;
    start(save);
    EXPECT_EQ(object("Language Panel").activeSelf(), !c.languageDone);
    EXPECT_EQ(object("Language Name").getComponent<pf::Text>()->text, c.shown);
    // Confirming saves and switches the state object off; it stays the single instance.
    EXPECT_EQ(data().saveCount(), c.languageDone ? 1 : 0);
    EXPECT_EQ(object("Data Holder").activeSelf(), !c.languageDone);
    // An id outside the list is shown as English but stays as stored: showing a name does not
    // repair the setting.
    EXPECT_EQ(data().languageID, c.languageID);
  }
}

// ---- tip text ----

struct TipCase {
  const char* name;
  int levelID;
  // The button's own switch and its parent's are set apart, because a button that is on under a
  // hidden bar is not visible either.
  bool menuShown, menuParentShown;
  bool tipShown;
};

TEST(TipText, ShowsOnlyOnTheFirstLevelWhileTheMenuButtonIsShown) {
  const TipCase cases[] = {
      {"first level, menu shown", 0, true, true, true},
      {"second level", 1, true, true, false},
      {"later level", 7, true, true, false},
      {"first level, menu hidden", 0, false, true, false},
      {"first level, menu's parent hidden", 0, true, false, false},
  };
  for (const TipCase& c : cases) {
    SCOPED_TRACE(c.name);
    pf::World w;
    // No such folder exists, so no save can be found and the level set below is the one that
    // counts.
    w.services().persistentDataPath = (fs::temp_directory_path() / "tomeli-menus-no-such-folder").string();
    DataHolder& d = w.create("Data Holder").addComponent<DataHolder>();
    d.levelID = c.levelID;
    pf::GameObject& bar = w.create("Menu Bar");
    pf::GameObject& menuButton = w.create("Menu", &bar.transform());
    menuButton.setActive(c.menuShown);
    bar.setActive(c.menuParentShown);
    pf::GameObject& tip = w.create("Tip Text");
    // Switched off while it is put together, so that the tip has its menu button by the time it is
    // switched on and decides.
    tip.setActive(false);
    tip.addComponent<TipText>().menuButton = &menuButton;
    tip.setActive(true);
    // No frame is stepped in between: the tip decides while it is being switched on and, where it
    // does not belong, is off again at once.
    EXPECT_EQ(tip.activeSelf(), c.tipShown);
  }
}

// ---- texts ----

// A text in twelve languages, each naming its own language.
Languages everyLanguage() {
  // The order is that of the language ids: 0 is English, 2 German, 11 Dutch. The expected names in
  // the tests below depend on it.
  return {"English", "French", "German", "Spanish", "Italian", "Japanese",
          "Chinese", "Korean", "Portuguese", "Malay", "Russian", "Dutch"};
}

// A bare world with the state object, where texts localise as they start.
struct TextWorld {
  pf::World world;
  DataHolder* data;
  TextWorld() {
    world.services().persistentDataPath = (fs::temp_directory_path() / "tomeli-menus-no-such-folder").string();
    data = &world.create("Data Holder").addComponent<DataHolder>();
  }
  // A label that starts in the next frame with language `id`.
  std::string shown(const Languages& text, int id) {
    // Language and texts are both set before the step, since the label is translated as it starts.
    // Each call makes a new label; earlier ones stay in the world.
    data->languageID = id;
    pf::GameObject& o = world.create("Label");
    auto& ui = o.addComponent<pf::Text>();
    o.addComponent<Localization>()._Langauges = text;
    world.step(kFrameTime);
    return ui.text;
  }
};

TEST(Localization, ShowsTheChosenLanguageAndEnglishForAnyOtherId) {
  // Written out again instead of asking `of`, so that two languages swapped in there would be
  // found.
  const std::vector<std::string> names = {"English", "French", "German", "Spanish", "Italian", "Japanese",
                                          "Chinese", "Korean", "Portuguese", "Malay", "Russian", "Dutch"};
  TextWorld t;
  for (int id = 0; id < kLanguageCount; ++id) EXPECT_EQ(t.shown(everyLanguage(), id), names[static_cast<size_t>(id)]);
  // Just past either end, far outside, and the limits of int, where arithmetic on the id before
  // the range check could overflow.
  for (int id : {12, -1, 100, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(t.shown(everyLanguage(), id), "English");
  }
}

// The text is read once from left to right. In "NNLL" the middle pair becomes a break, and the
// outer N and L around it do not form a new pair. "PLAY ONLINE" loses its NL in the same way.
TEST(Localization, EveryCapitalNLBreaksTheLineEvenInsideAWord) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Swipe to slideNLCover each target", "Swipe to slide\nCover each target"},
      {"PLAY ONLINE", "PLAY O\nINE"},
      {"two NL lines", "two \n lines"},
      {"nl Nl nL", "nl Nl nL"},
      {"NLNL", "\n\n"},
      {"NNLL", "N\nL"},
      {"NL", "\n"},
      {"N", "N"},
      {"", ""},
  };
  TextWorld t;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Languages text = everyLanguage();
    // The German text is replaced because id 2 is asked for in the next line; the two must match.
    text.German = c.in;
    EXPECT_EQ(t.shown(text, 2), c.out);
  }
}

// With both components on one object only the mesh is written; the other text keeps what it had.
TEST(Localization, TextMeshWinsOverUiText) {
  TextWorld t;
  t.data->languageID = 1;
  pf::GameObject& o = t.world.create("Both");
  auto& ui = o.addComponent<pf::Text>();
  ui.text = "as laid out";
  auto& mesh = o.addComponent<pf::TextMesh>();
  o.addComponent<Localization>()._Langauges = everyLanguage();
  t.world.step(kFrameTime);
  EXPECT_EQ(mesh.text, "French");
  EXPECT_EQ(ui.text, "as laid out");
}

struct StepCase {
  int from, step, to;
};

// A step past either end lands on the opposite end, not on a remainder: -7 back gives -8 and so
// 11, where modulo 12 would give 4; 12 on gives 13 and so 0, not 1. From 12 one step back is 11,
// already in the list.
TEST(LanguageSelection, StepsWrapAroundTheTwelveLanguages) {
  const StepCase cases[] = {
      {0, -1, 11}, {11, +1, 0}, {0, +1, 1}, {5, -1, 4}, {10, +1, 11},
      // A damaged stored id steps back into the list.
      {12, +1, 0}, {12, -1, 11}, {-1, +1, 0}, {-7, -1, 11},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.step > 0 ? " on" : " back"));
    TextWorld t;
    pf::GameObject& panel = t.world.create("Language Panel");
    auto& chooser = panel.addComponent<LanguageSelection>();
    // The chooser's names go in by id, since its position in this list is also the id it stores.
    for (int i = 0; i < kLanguageCount; ++i) chooser.languages.push_back(everyLanguage().of(i));
    pf::GameObject& label = t.world.create("Language Name", &panel.transform());
    chooser.languageText = &label.addComponent<pf::Text>();
    t.data->languageID = c.from;
    t.world.step(kFrameTime);
    // Before any step a damaged id shows English, as the texts do; only `SelectLanguage` puts a
    // valid id in its place.
    EXPECT_EQ(chooser.languageText->text, c.from >= 0 && c.from < kLanguageCount ? everyLanguage().of(c.from) : "English");

    chooser.SelectLanguage(c.step);
    EXPECT_EQ(t.data->languageID, c.to);
    EXPECT_EQ(chooser.languageText->text, everyLanguage().of(c.to));
    // Exactly one: the tween runs on the label itself, not on the panel around it.
    EXPECT_EQ(t.world.tweens().runningOn(label.transform()), 1u) << "the name jumps as it changes";
  }
}

TEST(Labels, EveryKeyHasTwelveNonEmptyTextsAndTheLanguageNamesDiffer) {
  const auto table = contentFile("text/labels.tsv");
  ASSERT_TRUE(table);
  std::istringstream in{std::string(*table)};
  std::string line;
  std::getline(in, line);  // the header
  std::set<std::string> keys;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream row(line);
    while (std::getline(row, cell, '\t')) cells.push_back(cell);
    SCOPED_TRACE(cells.empty() ? line : cells[0]);
    // The key and twelve texts. An empty last cell yields no cell when the row is split, so it
    // fails here; an empty one further in comes out as an empty string and fails in the next
    // check.
    ASSERT_EQ(cells.size(), 1u + kLanguageCount);
    for (const std::string& text : cells) EXPECT_FALSE(text.empty());
    // A repeated key is caught here, since the set would swallow it and the comparison of sizes
    // below could still agree.
    EXPECT_TRUE(keys.insert(cells[0]).second) << "key written twice";
  }
  EXPECT_EQ(labels().size(), keys.size()) << "the game reads every row";
  std::set<std::string> names;
  for (int id = 0; id < kLanguageCount; ++id) names.insert(label("language").of(id));
  // A set keeps equal names once, so a size of twelve means that no two languages show the same
  // name in the chooser.
  EXPECT_EQ(names.size(), static_cast<size_t>(kLanguageCount));
}

TEST(Labels, EveryLevelOfThePackHasItsTitleInTheTwelveLanguages) {
  const LevelPack pack = loadLevelPack();
  ASSERT_FALSE(pack.levels.empty());
  for (const LevelDesc& l : pack.levels) {
    ASSERT_TRUE(labels().count("title:" + l.title)) << l.title;
    EXPECT_EQ(levelTitle(l, 0), l.title);
    // Written in their own scripts: Japanese, Chinese, Korean and Russian never show it in Latin letters.
    for (int id : {5, 6, 7, 10}) {
      bool latin = false;
      // The range covers both cases of the Latin letters and the few signs between them. Digits,
      // spaces and the bytes of other scripts in UTF-8 lie outside and are allowed.
      for (char c : levelTitle(l, id)) latin = latin || (c >= 'A' && c <= 'z');
      EXPECT_FALSE(latin) << l.title << " in language " << id << ": " << levelTitle(l, id);
    }
  }
  // A level of the player's own keeps the title its file gives, in every language.
  LevelDesc mine;
  mine.title = "My own level";
  EXPECT_EQ(levelTitle(mine, 5), "My own level");
  // The heading counts from one: index 0 in a list of one level gives "1/1", then two spaces and
  // the title. Index 1 is past the end and gives an empty heading.
  EXPECT_EQ(levelHeading({mine}, 0, 2), label("level").of(2) + " 1/1  My own level");
  EXPECT_EQ(levelHeading({mine}, 1, 2), "");
}

// ---- sharing and service entry points ----

TEST(Share, PathIsBuiltOnceAndEveryShareSendsTheSameText) {
  TempFolder first, second;
  pf::World w;
  w.services().dataPath = first.path();
  fs::create_directories(first.path() + "/StreamingAssets");
  const std::string image = first.path() + "/StreamingAssets/TOMELI.png";
  // The stream is a temporary that closes at the end of the statement, so the picture is complete
  // on disk before the component starts.
  std::ofstream(image) << "png";
  auto& share = w.create("Share").addComponent<Share>();
  w.step(kFrameTime);

  const std::string path = "file://" + image;
  const auto logged = w.recorder().ofKind("log");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].detail, path);

  const std::string text = "Download TOMELI on Play Store: " + storePageAddress();
  const std::string tail = "/store/apps/details?id=com.pavroth.tomeli";
  // Guards the subtraction in the next line: sizes are unsigned, and a shorter address would wrap
  // round to a huge position.
  ASSERT_GT(storePageAddress().size(), tail.size());
  EXPECT_EQ(storePageAddress().substr(storePageAddress().size() - tail.size()), tail);
  // Moving the data folder later changes nothing: the path was taken at start.
  w.services().dataPath = second.path();
  share.ShareGame();
  share.ShareGame();
  // The path is fixed at start, but whether the picture exists is looked up at each share: the
  // third one sends the text with nothing after the bar.
  fs::remove(image);
  share.ShareGame();
  std::vector<std::string> sent;
  for (const pf::Event& e : w.recorder().ofKind("share")) sent.push_back(e.detail);
  EXPECT_EQ(sent, (std::vector<std::string>{text + " | " + path, text + " | " + path, text + " | "}));
}

// Bytes with a meaning in an address, such as space, #, ? and the percent sign itself, are written
// as % and two hex digits, byte by byte, so é becomes %C3%A9. Slashes stay as they are.
TEST(Share, TheAddressIsAWellFormedFileAddressWhateverTheFolderHolds) {
  struct Case {
    const char* path;
    const char* address;
  } cases[] = {
      {"/tmp/a/TOMELI.png", "file:///tmp/a/TOMELI.png"},
      {"/home/m y/data#1/TOMELI.png", "file:///home/m%20y/data%231/TOMELI.png"},
      {"/d/100%/\xc3\xa9t\xc3\xa9?x", "file:///d/100%25/%C3%A9t%C3%A9%3Fx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileAddress(c.path), c.address);
    // The way back must give the exact path, as the file on disk is found through it.
    EXPECT_EQ(localPathOf(c.address), c.path);
  }
  // The share finds the picture behind an encoded address.
  TempFolder folder;
  const std::string data = folder.path() + "/with space";
  fs::create_directories(data + "/StreamingAssets");
  std::ofstream(data + "/StreamingAssets/TOMELI.png") << "png";
  pf::World w;
  w.services().dataPath = data;
  auto& share = w.create("Share").addComponent<Share>();
  w.step(kFrameTime);
  EXPECT_EQ(share.imagePath().find(' '), std::string::npos);
  share.ShareGame();
  const auto sent = w.recorder().ofKind("share");
  ASSERT_EQ(sent.size(), 1u);
  // The address is sent only if the picture was found. Looking for a file named with "%20" would
  // find none and leave this part empty.
  EXPECT_NE(sent[0].detail.find("with%20space/StreamingAssets/TOMELI.png"), std::string::npos) << sent[0].detail;
}

TEST(ServiceStubs, EntryPointsChangeNothing) {
  pf::World w;
  pf::GameObject& o = w.create("Services");
  auto& center = o.addComponent<GameCenter>();
  auto& test = o.addComponent<TestCall>();
  w.step(kFrameTime);
  // Counted after the first frame, so that whatever starting the components adds is not blamed on
  // the calls.
  const size_t objects = w.objectCount();
  const size_t events = w.recorder().events().size();
  center.ReportScore(INT64_MAX);
  center.ReportAchievement("first_clear");
  center.OpenGameCenter();
  NativeCalls::CallPopReview();
  test.CallReview();
  w.step(kFrameTime);
  EXPECT_EQ(w.recorder().events().size(), events);
  EXPECT_EQ(w.objectCount(), objects);
  // The component has started, yet it does not register itself as the shared instance, so code
  // that goes through `instance` finds none.
  EXPECT_FALSE(GameCenter::instance);
  EXPECT_TRUE(w.idle());
}

}  // namespace
}  // namespace tomeli
