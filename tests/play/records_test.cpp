// The records file beside the save: what it holds reads back as written, every damaged or
// foreign file leaves the defaults, a line for a level the pack lacks is kept, the numbered
// files of version 1 are read through the old play order, and neither reading nor writing
// it touches the save file.
#include "play/records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "play/temp_folder.h"
#include "progress/save_file.h"

namespace tomeli {
namespace {

TEST(Records, WhatIsWrittenReadsBack) {
  Records r;
  r.colourMarks = true;
  r.at = {"hinge.lvl", 12};
  r.reached = {"lockstep.lvl", 40};
  r.levels["hinge.lvl"] = {5, true};
  r.levels["swap.lvl"] = {11, false};  // a file no pack has any more: kept all the same
  r.levels["never.lvl"] = {};          // never cleared: nothing to write
  r.daily["2026-12-24"] = 9;
  const std::string text = formatRecords(r);
  EXPECT_EQ(text,
            "tomeli records 2\nmarks on\nat hinge.lvl 12\nreached lockstep.lvl 40\n"
            "level hinge.lvl best 5 par yes\nlevel swap.lvl best 11 par no\ndaily 2026-12-24 best 9\n");
  Records back;
  ASSERT_EQ(parseRecords(text, back), RecordsFound::version2);
  EXPECT_EQ(formatRecords(back), text);
  EXPECT_EQ(back.at.index, 12);
  EXPECT_EQ(back.reached.file, "lockstep.lvl");
  EXPECT_EQ(back.levels.at("swap.lvl").best, 11);
  // A place by its name alone is read too, without an index; a name the reader would refuse
  // is never written.
  ASSERT_EQ(parseRecords("tomeli records 2\nat hinge.lvl\n", back), RecordsFound::version2);
  EXPECT_EQ(back.at.file, "hinge.lvl");
  EXPECT_EQ(back.at.index, -1);
  Records odd;
  odd.levels["a b.lvl"] = {3, false};
  odd.levels[""] = {3, false};
  odd.at = {"", 3};
  EXPECT_EQ(formatRecords(odd), "tomeli records 2\nmarks off\n");
}

TEST(Records, BadInputsLeaveTheDefaults) {
  const struct {
    const char* name;
    std::string text;
    RecordsFound found;
  } cases[] = {
      {"empty", "", RecordsFound::damaged},
      {"garbage", "\x89PNG\r\n\x1a\n\0\0", RecordsFound::damaged},
      {"another version", "tomeli records 3\nmarks on\n", RecordsFound::damaged},
      {"no header", "marks on\nlevel a.lvl best 2 par yes\n", RecordsFound::damaged},
      {"a word unknown", "tomeli records 2\nlevel a.lvl best 2 par yes\nstars 5\n", RecordsFound::damaged},
      {"a count of nothing", "tomeli records 2\nlevel a.lvl best 0 par yes\n", RecordsFound::damaged},
      {"a negative count", "tomeli records 2\nlevel a.lvl best -3 par yes\n", RecordsFound::damaged},
      {"a huge number", "tomeli records 2\nlevel a.lvl best 99999999999999 par yes\n", RecordsFound::damaged},
      {"a level twice", "tomeli records 2\nlevel a.lvl best 2 par yes\nlevel a.lvl best 3 par no\n", RecordsFound::damaged},
      {"a name with a folder", "tomeli records 2\nlevel ../a.lvl best 2 par yes\n", RecordsFound::damaged},
      {"words after", "tomeli records 2\nlevel a.lvl best 2 par yes please\n", RecordsFound::damaged},
      {"cut short", "tomeli records 2\nlevel a.lvl best 2 par", RecordsFound::damaged},
      {"marks neither on nor off", "tomeli records 2\nmarks maybe\n", RecordsFound::damaged},
      {"at twice", "tomeli records 2\nat a.lvl 0\nat b.lvl 1\n", RecordsFound::damaged},
      {"a place of no index", "tomeli records 2\nreached a.lvl -1\n", RecordsFound::damaged},
      {"a place after its index", "tomeli records 2\nat a.lvl 3 4\n", RecordsFound::damaged},
      {"version 1 names no places", "tomeli records 1\nat a.lvl 0\n", RecordsFound::damaged},
      {"version 1 level 0", "tomeli records 1\nlevel 0 best 2 par yes\n", RecordsFound::damaged},
      {"version 1 by name", "tomeli records 1\nlevel a.lvl best 2 par yes\n", RecordsFound::damaged},
      {"blank lines", "tomeli records 2\n\nlevel a.lvl best 2 par yes\n\n", RecordsFound::version2},
  };
  for (const auto& c : cases) {
    Records r;
    EXPECT_EQ(parseRecords(c.text, r), c.found) << c.name;
    if (c.found == RecordsFound::damaged) {
      EXPECT_TRUE(r.levels.empty()) << c.name;
      EXPECT_FALSE(r.colourMarks) << c.name;
      EXPECT_TRUE(r.at.file.empty() && r.reached.file.empty()) << c.name;
    } else {
      EXPECT_EQ(r.levels["a.lvl"].best, 2) << c.name;
    }
  }
}

// Version 1 counted levels by their number in the old play order: each number becomes that
// order's file, whatever the pack holds now, and the file is written back as version 2 with
// nothing lost.
TEST(Records, AVersion1FileIsReadThroughTheOldOrder) {
  const std::vector<std::string>& legacy = legacyLevelFiles();
  ASSERT_EQ(legacy.size(), 100u);
  EXPECT_EQ(legacy[0], "first.lvl");
  EXPECT_EQ(legacy[99], "encore.lvl");
  Records r;
  ASSERT_EQ(parseRecords("tomeli records 1\nmarks on\nlevel 2 best 3 par yes\nlevel 100 best 20 par no\n"
                         "level 101 best 5 par no\ndaily 2026-12-24 best 9\n",
                         r),
            RecordsFound::version1);
  EXPECT_TRUE(r.colourMarks);
  EXPECT_EQ(r.levels.at(legacy[1]).best, 3);
  EXPECT_TRUE(r.levels.at(legacy[1]).inPar);
  EXPECT_EQ(r.levels.at("encore.lvl").best, 20);
  EXPECT_EQ(r.daily.at("2026-12-24"), 9);
  // Past the old order a number names nothing: it keeps its digits and comes back as written.
  EXPECT_EQ(r.levels.at("101").best, 5);
  const std::string written = formatRecords(r);
  EXPECT_EQ(written.rfind("tomeli records 2\n", 0), 0u);
  EXPECT_NE(written.find("level " + legacy[1] + " best 3 par yes\n"), std::string::npos) << written;
  EXPECT_NE(written.find("level 101 best 5 par no\n"), std::string::npos) << written;
  Records back;
  ASSERT_EQ(parseRecords(written, back), RecordsFound::version2);
  EXPECT_EQ(formatRecords(back), written);
  // Two numbers of one level cannot be told apart any more than two lines of it.
  EXPECT_EQ(parseRecords("tomeli records 1\nlevel 2 best 3 par yes\nlevel 02 best 4 par no\n", r), RecordsFound::damaged);
}

TEST(Records, TheFileLivesBesideTheSaveAndNeverTouchesIt) {
  TempFolder dir;
  const std::string save = dir.path() + "/pavroth_tomeli.dat";
  const std::vector<uint8_t> saveBytes{0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  ASSERT_TRUE(writeFileAtomically(save, saveBytes));

  RecordsFound found = RecordsFound::version2;
  Records missing = loadRecords(dir.path(), &found);
  EXPECT_EQ(found, RecordsFound::none);
  EXPECT_TRUE(missing.levels.empty());
  EXPECT_FALSE(missing.colourMarks);

  Records r = missing;
  r.levels["pack.lvl"] = {4, true};
  ASSERT_TRUE(saveRecords(dir.path(), r));
  EXPECT_EQ(loadRecords(dir.path(), &found).levels["pack.lvl"].best, 4);
  EXPECT_EQ(found, RecordsFound::version2);
  {
    std::ofstream f(dir.path() + kRecordsFileName, std::ios::trunc);
    f << "tomeli records 2\nlevel pack.lvl best";
  }
  EXPECT_TRUE(loadRecords(dir.path(), &found).levels.empty()) << "a damaged file reads as the defaults";
  EXPECT_EQ(found, RecordsFound::damaged);
  // A folder where the file should be: read as the defaults, a write fails and leaves it.
  std::filesystem::remove(dir.path() + kRecordsFileName);
  std::filesystem::create_directory(dir.path() + kRecordsFileName);
  EXPECT_TRUE(loadRecords(dir.path()).levels.empty());
  EXPECT_FALSE(saveRecords(dir.path(), r));

  // A folder not there yet is made, as for the save.
  ASSERT_TRUE(saveRecords(dir.path() + "/new/folder", r));
  EXPECT_EQ(loadRecords(dir.path() + "/new/folder").levels["pack.lvl"].best, 4);
  std::filesystem::remove_all(dir.path() + "/new");

  FileRead after = readFileBounded(save);
  ASSERT_EQ(after.status, ReadStatus::ok);
  EXPECT_EQ(after.bytes, saveBytes);
  // Nothing else was left in the folder (no temporary files).
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace tomeli
