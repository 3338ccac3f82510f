// The persistent state object against real files: a temporary persistent data folder, the
// reference streams in tests/data/nrbf, and the engine's own pause and quit notifications.
#include "progress/data_holder.h"

#include <gtest/gtest.h>

#include "play/temp_folder.h"
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "progress/back_button_action.h"
#include "progress/save_file.h"
#include "progress/save_record.h"

namespace tomeli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const std::string kVectors = TOMELI_SOURCE_DIR "/tests/data/nrbf/";

Bytes slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The stored fields as they stand, read one by one rather than through record().
SaveRecord fieldsOf(const DataHolder& d) {
  SaveRecord r;
  r.levelID = d.levelID;
  r.clearedLevels = d.clearedLevels;
  r.languageID = d.languageID;
  r.musicOff = d.musicOff;
  r.soundOff = d.soundOff;
  r.hapticOff = d.hapticOff;
  r.icloudOff = d.icloudOff;
  r.languageDone = d.languageDone;
  r.rate1Done = d.rateDone(1);
  r.rate2Done = d.rateDone(2);
  r.rate3Done = d.rateDone(3);
  return r;
}

const SaveRecord kMidGame{7, 12, 5, false, true, false, true, true, true, false, false};

class DataHolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    root_ = dir_ = folder_.path();
    path_ = dir_ + "/pavroth_tomeli.dat";
  }
  void TearDown() override {
    setSaveFaultForTesting(SaveFault::none);
    world_.reset();
  }

  // One start of the game scene: a new world whose state object is built the way the scene
  // builds it, with its scene fields filled before its creation hook loads the file.
  DataHolder& start(const std::function<void(DataHolder&)>& fill = {}) {
    world_.reset();
    world_ = std::make_unique<pf::World>();
    world_->services().persistentDataPath = dir_;
    world_->beginBuild();
    DataHolder& d = world_->create("Data Holder").addComponent<DataHolder>();
    if (fill) fill(d);
    world_->endBuild();
    return d;
  }
  pf::World& world() { return *world_; }

  SaveRecord saved() const {
    const Bytes bytes = slurp(path_);
    auto r = decodeSaveRecord(bytes);
    EXPECT_TRUE(r) << "the save file does not hold a record (" << bytes.size() << " bytes)";
    return r.value_or(SaveRecord{});
  }
  ino_t inode() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  TempFolder folder_{"tomeli-state"};
  std::string root_, dir_, path_;  // dir_ is the persistent data folder, inside root_
  std::unique_ptr<pf::World> world_;
};

TEST_F(DataHolderTest, FirstStartKeepsTheStartingValuesAndTheFirstSaveCreatesFolderAndFile) {
  // On a fresh install the persistent data folder itself may not exist yet.
  dir_ += "/fresh/install";
  path_ = dir_ + "/pavroth_tomeli.dat";
  DataHolder& d = start();
  EXPECT_EQ(DataHolder::instance.get(), &d);
  EXPECT_EQ(fieldsOf(d), SaveRecord{});
  EXPECT_FALSE(d.ratingBrake);
  EXPECT_FALSE(fs::exists(dir_)) << "loading must not create anything";

  world().notifyPause(true);
  EXPECT_TRUE(d.lastSaveOk());
  EXPECT_EQ(saved(), SaveRecord{});
}

TEST_F(DataHolderTest, LoadsReferenceStreamsIntoTheFieldsButNeverTheRatingLevels) {
  struct Case {
    const char* file;
    SaveRecord values;
  };
  const Case cases[] = {
      {"defaults.dat", {}},
      {"mid-game.dat", kMidGame},
      {"all-true-large-ints.dat", {INT_MAX, -1, 11, true, true, true, true, true, true, true, true}},
      {"negative-ints.dat", {-1, INT_MIN, -12, true, false, true, false, true, false, true, false}},
      {"int-byte-order.dat", {16909060, -2023406815, 256}},
      {"only-rate3Done.dat", {1, 2, 3, false, false, false, false, false, false, false, true}},
      {"library-utf8.dat", {4, 9, 7, true, false, false, false, true, true, true, false}},
      {"ids-other.dat", kMidGame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    put(path_, slurp(kVectors + c.file));
    DataHolder& d = start([](DataHolder& s) { s.rate1 = 4, s.rate2 = 6, s.rate3 = 9, s.rate4 = 12; });
    EXPECT_EQ(DataHolder::instance.get(), &d);
    EXPECT_EQ(fieldsOf(d), c.values);
    EXPECT_EQ(std::vector<int>({d.rate1, d.rate2, d.rate3, d.rate4}), std::vector<int>({4, 6, 9, 12}));
  }
}

TEST_F(DataHolderTest, AnUnreadableFileChangesNoFieldAndStaysAsItIsUntilTheNextSave) {
  // Truncations of mid-game.dat stop after its first values: a copy made before the whole
  // record is read would show as level 7.
  const char* files[] = {"truncated-000.dat", "truncated-106.dat",        "truncated-252.dat",
                         "truncated-266.dat", "member-count-2147483647.dat", "boolean-byte-2.dat",
                         "members-reordered.dat", "root-null.dat",       "extra-byte-after-message-end.dat"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const Bytes bytes = slurp(kVectors + file);
    put(path_, bytes);
    const ino_t before = inode();
    DataHolder& d = start();
    EXPECT_EQ(fieldsOf(d), SaveRecord{});
    for (int i = 0; i < 10; ++i) world().step(1.0f / 60.0f);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(slurp(path_), bytes);

    d.levelID = 2;
    world().notifyPause(true);
    EXPECT_EQ(saved(), (SaveRecord{2}));
  }
}

// Sparse, so it costs no disk: loading it whole would take minutes and more memory than
// the machine has.
TEST_F(DataHolderTest, AHugeFileIsRefusedWithoutBeingReadAndReplacedByTheNextSave) {
  {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
    ::close(fd);
  }
  DataHolder& d = start();
  EXPECT_EQ(fieldsOf(d), SaveRecord{});
  EXPECT_EQ(fs::file_size(path_), uintmax_t{64} << 30);
  world().notifyQuit();
  EXPECT_EQ(saved(), SaveRecord{});
}

TEST_F(DataHolderTest, EveryPauseResumeAndQuitRewritesTheWholeFileWithTheSameBytes) {
  put(path_, slurp(kVectors + "mid-game.dat"));
  DataHolder& d = start();
  world().notifyPause(true);
  const Bytes first = slurp(path_);
  EXPECT_EQ(saved(), kMidGame);

  const std::function<void()> notifications[] = {[&] { world().notifyPause(false); },
                                                  [&] { world().notifyPause(true); },
                                                  [&] { world().notifyQuit(); }};
  for (const auto& notify : notifications) {
    const ino_t before = inode();
    notify();
    EXPECT_NE(inode(), before) << "the file was not written anew";
    EXPECT_EQ(slurp(path_), first);
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"pavroth_tomeli.dat"});

  // A setting changed in memory reaches the file at the next save.
  d.hapticOff = true;
  world().notifyPause(false);
  SaveRecord want = kMidGame;
  want.hapticOff = true;
  EXPECT_EQ(saved(), want);
}

TEST_F(DataHolderTest, ASecondStateObjectDestroysItsOwnObjectAndTheFirstStaysTheInstance) {
  put(path_, slurp(kVectors + "mid-game.dat"));
  DataHolder& first = start();
  // One more in the same build, as a scene holding two would make them ...
  world().beginBuild();
  pf::Ref<pf::GameObject> inBuild = &world().create("Data Holder 2");
  inBuild->addComponent<DataHolder>();
  world().endBuild();
  // ... and one added on its own later.
  pf::Ref<pf::GameObject> later = &world().create("Data Holder 3");
  later->addComponent<DataHolder>();
  world().step(1.0f / 60.0f);

  EXPECT_FALSE(inBuild);
  EXPECT_FALSE(later);
  EXPECT_EQ(DataHolder::instance.get(), &first);
  EXPECT_EQ(world().findAll<DataHolder>(), std::vector<DataHolder*>{&first});
  EXPECT_EQ(fieldsOf(first), kMidGame);
}

TEST_F(DataHolderTest, SaveLanguageWritesTheRatingFlagsAsTheyStandAndLaterPausesStillSave) {
  const SaveRecord stored{2, 5, 4, false, false, true, false, false, true, false, true};
  put(path_, encodeSaveRecord(stored));
  DataHolder& d = start();
  d.languageID = 6;
  d.SaveLanguage();

  EXPECT_TRUE(d.languageDone);
  EXPECT_FALSE(d.gameObject().activeSelf());
  EXPECT_EQ(DataHolder::instance.get(), &d);
  SaveRecord want = stored;
  want.languageID = 6;
  want.languageDone = true;
  EXPECT_EQ(saved(), want);

  // The object is inactive, yet the pause and quit saves still come through.
  for (int i = 0; i < 5; ++i) world().step(1.0f / 60.0f);
  d.levelID = 3;
  world().notifyPause(true);
  want.levelID = 3;
  EXPECT_EQ(saved(), want);
  d.clearedLevels = 9;
  world().notifyQuit();
  want.clearedLevels = 9;
  EXPECT_EQ(saved(), want);

  // A prompt once shown stays shown after a restart.
  EXPECT_EQ(fieldsOf(start()), want);
}

TEST_F(DataHolderTest, AFailedSaveLeavesThePreviousFileByteForByte) {
  DataHolder& d = start();
  d.levelID = 4;
  world().notifyPause(true);
  const Bytes before = slurp(path_);
  d.levelID = 5;

  struct Case {
    SaveFault fault;
    size_t afterBytes;
    std::function<void()> save;
  };
  const Case cases[] = {
      {SaveFault::writeAfterBytes, 0, [&] { world().notifyPause(true); }},
      {SaveFault::writeAfterBytes, before.size() / 2, [&] { world().notifyQuit(); }},
      {SaveFault::syncFile, 0, [&] { d.saveData(); }},
      {SaveFault::rename, 0, [&] { d.SaveLanguage(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fault " << int(c.fault) << " after " << c.afterBytes);
    setSaveFaultForTesting(c.fault, c.afterBytes);
    c.save();
    EXPECT_FALSE(d.lastSaveOk());
    EXPECT_EQ(slurp(path_), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"pavroth_tomeli.dat"});
  }
  EXPECT_TRUE(d.languageDone);  // a confirmed language stays confirmed in memory

  setSaveFaultForTesting(SaveFault::none);
  world().notifyPause(true);
  EXPECT_TRUE(d.lastSaveOk());
  EXPECT_EQ(saved(), (SaveRecord{5, 0, 0, false, false, false, false, true}));
}

// Rating levels 2, 5, 8 and 10 unless a case says otherwise; each step clears one level and
// says whether the prompt opens.
TEST_F(DataHolderTest, RateCallOpensThePromptOncePerFlagWithRate3AndRate4SharingOne) {
  struct Case {
    const char* name;
    std::vector<int> cleared;
    std::vector<bool> opens;
    SaveRecord flags;  // rate1Done..rate3Done afterwards, in memory and in the next save
    std::vector<int> rates = {2, 5, 8, 10};
    std::optional<SaveRecord> stored = {};
  };
  const SaveRecord none{};
  auto flags = [](bool r1, bool r2, bool r3) {
    SaveRecord r;
    r.rate1Done = r1, r.rate2Done = r2, r.rate3Done = r3;
    return r;
  };
  const Case cases[] = {
      {"rate1 once", {2, 2}, {true, false}, flags(1, 0, 0)},
      {"rate2 once", {5, 5}, {true, false}, flags(0, 1, 0)},
      {"rate3 then rate4", {8, 10, 8}, {true, false, false}, flags(0, 0, 1)},
      {"rate4 then rate3", {10, 8}, {true, false}, flags(0, 0, 1)},
      {"other levels", {0, 1, 3, 9, 11}, {false, false, false, false, false}, none},
      {"in order: three prompts in all",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {false, false, true, false, false, true, false, false, true, false, false, false},
       flags(1, 1, 1)},
      {"rate1 equal to rate2: first matching line wins", {4, 4, 4}, {true, true, false}, flags(1, 1, 0),
       {4, 4, 8, 10}},
      {"flags from the file", {2, 5, 10}, {false, true, false}, flags(1, 1, 1), {2, 5, 8, 10},
       flags(1, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored)
      put(path_, encodeSaveRecord(*c.stored));
    else
      fs::remove(path_);
    pf::GameObject* panel = nullptr;
    BackButtonAction* back = nullptr;
    pf::Button* no = nullptr;
    DataHolder& d = start([&](DataHolder& s) {
      s.rate1 = c.rates[0], s.rate2 = c.rates[1], s.rate3 = c.rates[2], s.rate4 = c.rates[3];
      panel = &s.world().create("Rate Panel");
      panel->setActive(false);
      no = &s.world().create("No", &panel->transform()).addComponent<pf::Button>();
      back = &s.world().create("Back Key").addComponent<BackButtonAction>();
      s.ratePanel = panel, s.backButton = back, s.noButton = no;
    });
    world().step(1.0f / 60.0f);

    std::vector<bool> opens;
    for (int level : c.cleared) {
      d.levelID = level;
      d.RateCall();
      opens.push_back(d.ratingBrake);
      EXPECT_EQ(panel->activeSelf(), d.ratingBrake) << "level " << level;
      EXPECT_EQ(back->button.get(), d.ratingBrake ? no : nullptr) << "level " << level;
      // The player declines: the prompt closes the way its panel closes it.
      d.ratingBrake = false;
      panel->setActive(false);
      back->ResetButton();
    }
    EXPECT_EQ(opens, c.opens);
    EXPECT_EQ(std::vector<bool>({d.rateDone(1), d.rateDone(2), d.rateDone(3)}),
              std::vector<bool>({c.flags.rate1Done, c.flags.rate2Done, c.flags.rate3Done}));
    world().notifyPause(true);
    const SaveRecord s = saved();
    EXPECT_EQ(std::vector<bool>({s.rate1Done, s.rate2Done, s.rate3Done}),
              std::vector<bool>({c.flags.rate1Done, c.flags.rate2Done, c.flags.rate3Done}));
  }
}

}  // namespace
}  // namespace tomeli
