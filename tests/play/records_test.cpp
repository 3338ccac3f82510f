// The records file beside the save: what it holds reads back as written, every damaged or
// foreign file leaves the defaults, a line for a level the pack lacks is kept, and neither
// reading nor writing it touches the save file.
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
  r.levels.resize(4);
  r.levels[0] = {2, true};
  r.levels[3] = {11, false};
  const std::string text = formatRecords(r);
  EXPECT_EQ(text, "tomeli records 1\nmarks on\nlevel 1 best 2 par yes\nlevel 4 best 11 par no\n");
  Records back;
  ASSERT_TRUE(parseRecords(text, 4, back));
  EXPECT_EQ(formatRecords(back), text);
  EXPECT_TRUE(back.colourMarks);
  EXPECT_EQ(back.levels[3].best, 11);
}

TEST(Records, BadInputsLeaveTheDefaults) {
  const struct {
    const char* name;
    std::string text;
    bool ok;
    int best1;         // the first level's best after reading
    size_t elsewhere;  // lines kept for levels the pack lacks
  } cases[] = {
      {"empty", "", false, 0, 0},
      {"garbage", "\x89PNG\r\n\x1a\n\0\0", false, 0, 0},
      {"another version", "tomeli records 2\nmarks on\n", false, 0, 0},
      {"no header", "marks on\nlevel 1 best 2 par yes\n", false, 0, 0},
      {"a word unknown", "tomeli records 1\nlevel 1 best 2 par yes\nstars 5\n", false, 0, 0},
      {"a count of nothing", "tomeli records 1\nlevel 1 best 0 par yes\n", false, 0, 0},
      {"a negative count", "tomeli records 1\nlevel 1 best -3 par yes\n", false, 0, 0},
      {"a huge number", "tomeli records 1\nlevel 1 best 99999999999999 par yes\n", false, 0, 0},
      {"level 0", "tomeli records 1\nlevel 0 best 2 par yes\n", false, 0, 0},
      {"a level twice", "tomeli records 1\nlevel 1 best 2 par yes\nlevel 1 best 3 par no\n", false, 0, 0},
      {"words after", "tomeli records 1\nlevel 1 best 2 par yes please\n", false, 0, 0},
      {"cut short", "tomeli records 1\nlevel 1 best 2 par", false, 0, 0},
      {"marks neither on nor off", "tomeli records 1\nmarks maybe\n", false, 0, 0},
      {"a level the pack lacks", "tomeli records 1\nlevel 1 best 2 par yes\nlevel 99 best 5 par no\n", true, 2, 1},
      {"blank lines", "tomeli records 1\n\nlevel 1 best 2 par yes\n\n", true, 2, 0},
  };
  for (const auto& c : cases) {
    Records r;
    EXPECT_EQ(parseRecords(c.text, 3, r), c.ok) << c.name;
    ASSERT_EQ(r.levels.size(), 3u) << c.name;
    EXPECT_EQ(r.levels[0].best, c.best1) << c.name;
    EXPECT_EQ(r.elsewhere.size(), c.elsewhere) << c.name;
    if (!c.ok) {
      EXPECT_FALSE(r.colourMarks) << c.name;
    }
  }
  // The line for a level that is not there comes back with the next write.
  Records r;
  parseRecords("tomeli records 1\nlevel 99 best 5 par no\n", 3, r);
  EXPECT_NE(formatRecords(r).find("level 99 best 5 par no\n"), std::string::npos);
}

TEST(Records, TheFileLivesBesideTheSaveAndNeverTouchesIt) {
  TempFolder dir;
  const std::string save = dir.path() + "/pavroth_tomeli.dat";
  const std::vector<uint8_t> saveBytes{0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  ASSERT_TRUE(writeFileAtomically(save, saveBytes));

  Records missing = loadRecords(dir.path(), 2);
  EXPECT_EQ(missing.levels.size(), 2u);
  EXPECT_FALSE(missing.colourMarks);

  Records r = missing;
  r.levels[1] = {4, true};
  ASSERT_TRUE(saveRecords(dir.path(), r));
  EXPECT_EQ(loadRecords(dir.path(), 2).levels[1].best, 4);
  {
    std::ofstream f(dir.path() + kRecordsFileName, std::ios::trunc);
    f << "tomeli records 1\nlevel 2 best";
  }
  EXPECT_EQ(loadRecords(dir.path(), 2).levels[1].best, 0) << "a damaged file reads as the defaults";
  // A folder where the file should be: read as missing, a write fails and leaves it.
  std::filesystem::remove(dir.path() + kRecordsFileName);
  std::filesystem::create_directory(dir.path() + kRecordsFileName);
  EXPECT_EQ(loadRecords(dir.path(), 2).levels[1].best, 0);
  EXPECT_FALSE(saveRecords(dir.path(), r));

  // A folder not there yet is made, as for the save.
  ASSERT_TRUE(saveRecords(dir.path() + "/new/folder", r));
  EXPECT_EQ(loadRecords(dir.path() + "/new/folder", 2).levels[1].best, 4);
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
