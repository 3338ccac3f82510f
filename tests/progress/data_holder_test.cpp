// The persistent state object against real files: a temporary persistent data folder, the
// reference streams in tests/data/nrbf, and the engine's own pause and quit notifications.
#include "progress/data_holder.h"

#include <gtest/gtest.h>

#include "play/temp_folder.h"
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <regex>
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

// Names of the folder that start with `prefix`.
std::vector<std::string> namesStarting(const std::vector<std::string>& names, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& n : names)
    if (n.rfind(prefix, 0) == 0) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

// A file that exists but does not read is never overwritten: no field changes, the player
// is told once, and the first save moves the file aside under a name that says why and
// when before writing the new one.
TEST_F(DataHolderTest, AnUnreadableFileIsKeptAsideBeforeTheFirstSaveAndThePlayerIsTold) {
  // Truncations of mid-game.dat stop after its first values: a copy made before the whole
  // record is read would show as level 7.
  const char* files[] = {"truncated-000.dat", "truncated-106.dat", "truncated-252.dat",
                         "truncated-266.dat", "member-count-2147483647.dat", "member-named-twice.dat",
                         "root-null.dat",     "header-major-version-2.dat", "library-after-class.dat"};
  const std::regex aside(R"(pavroth_tomeli\.dat\.unreadable-20[0-9]{6}T[0-9]{6}(-[0-9]+)?)");
  for (const char* file : files) {
    SCOPED_TRACE(file);
    for (const std::string& n : entries()) fs::remove(dir_ + "/" + n);
    const Bytes bytes = slurp(kVectors + file);
    put(path_, bytes);
    const ino_t before = inode();
    DataHolder& d = start();
    EXPECT_EQ(fieldsOf(d), SaveRecord{});
    EXPECT_EQ(d.notices, std::vector<std::string>{"progress_unreadable"});
    for (int i = 0; i < 10; ++i) world().step(1.0f / 60.0f);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(slurp(path_), bytes);

    d.levelID = 2;
    world().notifyPause(true);
    EXPECT_TRUE(d.lastSaveOk()) << d.lastSaveError();
    EXPECT_EQ(saved(), (SaveRecord{2}));
    ASSERT_FALSE(d.keptAside().empty());
    EXPECT_TRUE(std::regex_match(fs::path(d.keptAside()).filename().string(), aside)) << d.keptAside();
    EXPECT_EQ(slurp(d.keptAside()), bytes);
    // Kept once: the next save replaces our own file as usual.
    world().notifyPause(false);
    EXPECT_EQ(namesStarting(entries(), "pavroth_tomeli.dat.unreadable-").size(), 1u);
    EXPECT_EQ(d.notices, std::vector<std::string>{"progress_unreadable"}) << "told once";
  }
}

// Files .NET reads with the same meaning are progress, not damage.
TEST_F(DataHolderTest, FilesDotNetReadsWithTheSameMeaningLoad) {
  for (const char* file : {"boolean-byte-2.dat", "members-reordered.dat", "extra-byte-after-message-end.dat",
                           "header-minor-version-1.dat", "tolerated-two-libraries-second-used.dat"}) {
    SCOPED_TRACE(file);
    put(path_, slurp(kVectors + file));
    DataHolder& d = start();
    EXPECT_EQ(fieldsOf(d), kMidGame);
    EXPECT_TRUE(d.notices.empty());
  }
}

// Another owner's file that we may not read, a folder, a FIFO: none is read, none replaced.
TEST_F(DataHolderTest, AFileThatCannotBeOpenedIsKeptAsideToo) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"mode 000", [&] { put(path_, slurp(kVectors + "mid-game.dat")); ::chmod(path_.c_str(), 0); }},
      {"a folder", [&] { fs::create_directory(path_); }},
      {"a FIFO", [&] { ::mkfifo(path_.c_str(), 0600); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& n : entries()) {
      ::chmod((dir_ + "/" + n).c_str(), 0600);
      fs::remove_all(dir_ + "/" + n);
    }
    c.make();
    const bool unreadable = ::access(path_.c_str(), R_OK) != 0 || !fs::is_regular_file(path_);
    if (!unreadable) continue;  // running as root: every file reads
    DataHolder& d = start();
    EXPECT_EQ(fieldsOf(d), SaveRecord{});
    world().notifyQuit();
    EXPECT_TRUE(d.lastSaveOk()) << d.lastSaveError();
    EXPECT_EQ(saved(), SaveRecord{});
    EXPECT_EQ(namesStarting(entries(), "pavroth_tomeli.dat.unreadable-").size(), 1u);
  }
}

// Of the copies kept aside, the newest three stay, in the order they were made.
TEST_F(DataHolderTest, KeptAsideCopiesAreNamedByTimeAndOnlyTheNewestFewStay) {
  const long long t0 = 1798107300;  // 2026-12-24 10:15:00 UTC
  std::vector<std::string> made;
  for (int i = 0; i < 5; ++i) {
    put(path_, Bytes{static_cast<uint8_t>(i)});
    made.push_back(keepAside(path_, t0 + (i < 3 ? 0 : i), 3));
    ASSERT_FALSE(made.back().empty());
  }
  EXPECT_EQ(fs::path(made[0]).filename(), "pavroth_tomeli.dat.unreadable-20261224T101500");
  EXPECT_EQ(fs::path(made[1]).filename(), "pavroth_tomeli.dat.unreadable-20261224T101500-2");
  EXPECT_EQ(fs::path(made[2]).filename(), "pavroth_tomeli.dat.unreadable-20261224T101500-3");
  EXPECT_EQ(namesStarting(entries(), "pavroth_tomeli.dat.unreadable-"),
            (std::vector<std::string>{"pavroth_tomeli.dat.unreadable-20261224T101500-3",
                                      "pavroth_tomeli.dat.unreadable-20261224T101503",
                                      "pavroth_tomeli.dat.unreadable-20261224T101504"}));
  EXPECT_EQ(slurp(made[4]), Bytes{4});
  EXPECT_FALSE(fs::exists(path_));
}

// A failed save is told once, in the order it happened, retried at the next save, and told
// again only if saving fails anew after it had worked.
TEST_F(DataHolderTest, AFailedSaveIsToldOnceAndTheNextSaveTriesAgain) {
  DataHolder& d = start();
  setSaveFaultForTesting(SaveFault::rename);
  d.levelID = 3;
  world().notifyPause(true);
  EXPECT_FALSE(d.lastSaveOk());
  EXPECT_NE(d.lastSaveError().find("rename"), std::string::npos) << d.lastSaveError();
  EXPECT_EQ(d.lastSaveRecord(), (SaveRecord{3}));
  world().notifyPause(false);
  d.saveData();
  EXPECT_EQ(d.takeNotice(), "save_failed");
  EXPECT_EQ(d.takeNotice(), "");
  setSaveFaultForTesting(SaveFault::none);
  world().notifyPause(true);
  EXPECT_TRUE(d.lastSaveOk());
  EXPECT_EQ(saved(), (SaveRecord{3}));
  setSaveFaultForTesting(SaveFault::syncFile);
  world().notifyQuit();
  EXPECT_EQ(d.notices, std::vector<std::string>{"save_failed"});
}

// A folder that cannot take the file: a regular file given as the folder, or read-only.
TEST_F(DataHolderTest, AFolderThatCannotBeWrittenFailsEverySaveAndSaysWhy) {
  put(root_ + "/plain", Bytes{1});
  dir_ = root_ + "/plain";
  DataHolder& d = start();
  d.saveData();
  EXPECT_FALSE(d.lastSaveOk());
  EXPECT_FALSE(d.lastSaveError().empty());
  EXPECT_EQ(d.notices, std::vector<std::string>{"save_failed"});

  dir_ = root_ + "/readonly";
  fs::create_directory(dir_);
  ::chmod(dir_.c_str(), 0500);
  if (::access(dir_.c_str(), W_OK) == 0) GTEST_SKIP() << "running as root: every folder takes files";
  DataHolder& r = start();
  r.saveData();
  EXPECT_FALSE(r.lastSaveOk());
  EXPECT_NE(r.lastSaveError().find("Permission denied"), std::string::npos) << r.lastSaveError();
  ::chmod(dir_.c_str(), 0700);
}

// A kill in mid-save leaves a temporary file; the next start removes ours and nothing else.
TEST_F(DataHolderTest, LeftoverTemporaryFilesAreRemovedAtStartByTheirExactPattern) {
  put(path_, slurp(kVectors + "mid-game.dat"));
  const std::vector<std::string> ours = {"pavroth_tomeli.dat.tmp.123.0", "pavroth_tomeli.dat.tmp.4194304.17"};
  const std::vector<std::string> others = {"pavroth_tomeli.dat.tmp.123",     "pavroth_tomeli.dat.tmp.12a.0",
                                           "pavroth_tomeli.dat.tmp.1.2.3",   "other.dat.tmp.1.2",
                                           "pavroth_tomeli.dat.tmp..0",      "pavroth_tomeli.dat.tmp.5.6x"};
  for (const std::string& n : ours) put(dir_ + "/" + n, Bytes{1, 2});
  for (const std::string& n : others) put(dir_ + "/" + n, Bytes{3});
  fs::create_directory(dir_ + "/pavroth_tomeli.dat.tmp.9.9");  // not a file: left alone
  DataHolder& d = start();
  EXPECT_EQ(fieldsOf(d), kMidGame);
  std::vector<std::string> left = entries();
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = others;
  want.push_back("pavroth_tomeli.dat");
  want.push_back("pavroth_tomeli.dat.tmp.9.9");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
}

// A temporary name another process of the same pid left behind is passed over.
TEST_F(DataHolderTest, ATakenTemporaryNameIsPassedOver) {
  DataHolder& d = start();
  const std::string next = nextTemporaryNameForTesting(path_);
  const std::string stem = next.substr(0, next.find_last_of('.') + 1);
  const unsigned n = static_cast<unsigned>(std::stoul(next.substr(stem.size())));
  for (unsigned i = 0; i < 20; ++i) put(stem + std::to_string(n + i), Bytes{9});
  d.levelID = 6;
  d.saveData();
  EXPECT_TRUE(d.lastSaveOk()) << d.lastSaveError();
  EXPECT_EQ(saved(), (SaveRecord{6}));
  EXPECT_EQ(slurp(stem + std::to_string(n)), Bytes{9});
}

// Sparse, so it costs no disk: loading it whole would take minutes and more memory than
// the machine has.
TEST_F(DataHolderTest, AHugeFileIsRefusedWithoutBeingReadAndKeptAsideByTheNextSave) {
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
  EXPECT_EQ(fs::file_size(d.keptAside()), uintmax_t{64} << 30);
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
