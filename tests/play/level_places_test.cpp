// A player's progress follows the levels when the pack's order changes: the save's level in
// play and highest level reached, and the records' stars and best counts, land on the same
// level files after a start with a reordered pack, from every form the files were left in
// (numbered records of the old order, no records at all, records by file).
#include "play/level_places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "board/game_manager.h"
#include "play/solver.h"
#include "play/temp_folder.h"
#include "play_fixture.h"

namespace tomeli {
namespace {

std::vector<LevelDesc> packOf(const std::vector<std::string>& files) {
  std::vector<LevelDesc> levels;
  for (const std::string& f : files) levels.push_back(shippedLevel(f));
  return levels;
}

std::string fileText(const std::string& path) {
  FileRead f = readFileBounded(path);
  return f.status == ReadStatus::ok ? std::string(f.bytes.begin(), f.bytes.end()) : std::string();
}

std::optional<SaveRecord> savedRecord(const std::string& dir) {
  FileRead f = readFileBounded(dir + "/pavroth_tomeli.dat");
  return f.status == ReadStatus::ok ? decodeSaveRecord(f.bytes) : std::nullopt;
}

// A small pack in an order of its own. By the old order these levels were first.lvl 0,
// pack.lvl 1, stones.lvl 2, queue.lvl 3, paths.lvl 4, portal.lvl 5, changer.lvl 8; the old
// order's swap.lvl (6) and rotator.lvl (7) are not in it.
const std::vector<std::string> kPack = {"first.lvl", "stones.lvl", "pack.lvl", "queue.lvl",
                                        "portal.lvl", "paths.lvl", "changer.lvl"};

TEST(LevelPlaces, AStartPutsTheSaveAndTheRecordsBackOnTheLevelsTheyStoodFor) {
  const struct Case {
    const char* name;
    int levelID, clearedLevels;  // the save's
    const char* records;         // the records file, if any
    int wantLevel, wantCleared;      // in kPack, on the board and in the save after the start
    std::vector<std::string> lines;  // in the records file after the start
  } cases[] = {
      {"numbered records with stars on moved levels", 1, 2,
       "tomeli records 1\nmarks on\nlevel 2 best 3 par yes\nlevel 3 best 5 par no\ndaily 2026-12-24 best 9\n", 2, 2,
       {"marks on\n", "at pack.lvl 2\n", "reached pack.lvl 2\n", "level pack.lvl best 3 par yes\n",
        "level stones.lvl best 5 par no\n", "daily 2026-12-24 best 9\n"}},
      // Reached swap.lvl, which left: every level the old order offered stays offered.
      {"numbered records, the highest reached left the pack", 5, 6,
       "tomeli records 1\nlevel 5 best 4 par no\nlevel 7 best 9 par yes\nlevel 150 best 2 par no\n", 4, 5,
       {"at portal.lvl 4\n", "reached paths.lvl 5\n", "level paths.lvl best 4 par no\n",
        "level swap.lvl best 9 par yes\n", "level 150 best 2 par no\n"}},
      {"numbered records, the level in play left the pack", 7, 8, "tomeli records 1\n", 6, 6,
       {"at changer.lvl 6\n", "reached changer.lvl 6\n"}},
      {"no records, a save with progress", 3, 4, nullptr, 3, 5, {"at queue.lvl 3\n", "reached paths.lvl 5\n"}},
      {"no records, a save on the first level", 0, 0, nullptr, 0, 0, {"at first.lvl 0\n", "reached first.lvl 0\n"}},
      // By file: stones.lvl was index 2 and queue.lvl index 3 when written.
      {"records by file after a reorder", 2, 3,
       "tomeli records 2\nmarks off\nat stones.lvl 2\nreached queue.lvl 3\nlevel stones.lvl best 6 par yes\n"
       "level changer.lvl best 4 par no\n",
       1, 6,
       {"at stones.lvl 1\n", "reached changer.lvl 6\n", "level stones.lvl best 6 par yes\n"}},
      {"records by file, nothing moved", 1, 3, "tomeli records 2\nat stones.lvl 1\nreached queue.lvl 3\n", 1, 3,
       {"at stones.lvl 1\n", "reached queue.lvl 3\n"}},
      // The save was written after the records: it is the newer of the two, and they follow it.
      {"records by file behind a newer save", 3, 4, "tomeli records 2\nat first.lvl 0\nreached first.lvl 0\n", 3, 4,
       {"at queue.lvl 3\n", "reached portal.lvl 4\n"}},
      {"records by file naming no level of the pack", 2, 3,
       "tomeli records 2\nat swap.lvl 2\nreached rotator.lvl 3\nlevel swap.lvl best 2 par yes\n", 2, 3,
       {"at pack.lvl 2\n", "level swap.lvl best 2 par yes\n"}},
      // Either order could be meant: the save stays, and the file too until a record is earned.
      {"damaged records", 3, 4, "tomeli records 1\nlevel 3 best", 3, 4, {}},
  };
  const std::vector<LevelDesc> pack = packOf(kPack);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    SaveRecord save;
    save.levelID = c.levelID;
    save.clearedLevels = c.clearedLevels;
    save.languageDone = true;
    ASSERT_TRUE(writeFileAtomically(dir.path() + "/pavroth_tomeli.dat", encodeSaveRecord(save)));
    if (c.records) {
      const std::string text = c.records;
      ASSERT_TRUE(writeFileAtomically(dir.path() + kRecordsFileName, std::vector<uint8_t>(text.begin(), text.end())));
    }
    PlayedGame g(pack, dir.path());
    EXPECT_EQ(g.data().levelID, c.wantLevel);
    EXPECT_EQ(g.data().clearedLevels, c.wantCleared);
    EXPECT_EQ(g.run->levelOnBoard(), c.wantLevel);
    const std::optional<SaveRecord> onDisk = savedRecord(dir.path());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->levelID, c.wantLevel);
    EXPECT_EQ(onDisk->clearedLevels, c.wantCleared);
    const std::string records = fileText(dir.path() + kRecordsFileName);
    if (c.lines.empty())
      EXPECT_EQ(records, c.records);
    else
      EXPECT_EQ(records.rfind("tomeli records 2\n", 0), 0u) << records;
    for (const std::string& line : c.lines) EXPECT_NE(records.find(line), std::string::npos) << line << " in\n" << records;
  }
}

int indexOf(const std::vector<LevelDesc>& levels, const std::string& file) {
  for (size_t i = 0; i < levels.size(); ++i)
    if (recordName(levels[i].file) == file) return static_cast<int>(i);
  return -1;
}

void clear(PlayedGame& g, const LevelDesc& level) {
  for (char c : solveLevel(level).solution) g.swipe(c);
  g.run->wait(4);
}

// A player of the shipped pack as it stood before the chapters, with numbered records,
// starts the game of today: they play on from the level they were on, and what they clear
// is recorded on that level.
TEST(LevelPlaces, AnOldPlayerPlaysOnFromTheMovedLevel) {
  TempFolder dir;
  const std::vector<std::string>& legacy = legacyLevelFiles();
  SaveRecord save;
  save.levelID = 2;  // stones.lvl then
  save.clearedLevels = 3;
  save.languageDone = true;
  ASSERT_EQ(legacy[2], "stones.lvl");
  ASSERT_TRUE(writeFileAtomically(dir.path() + "/pavroth_tomeli.dat", encodeSaveRecord(save)));
  const std::string old = "tomeli records 1\nmarks off\nlevel 2 best 2 par yes\n";  // pack.lvl in par
  ASSERT_TRUE(writeFileAtomically(dir.path() + kRecordsFileName, std::vector<uint8_t>(old.begin(), old.end())));

  const std::vector<LevelDesc> levels = shippedLevels();
  const int stones = indexOf(levels, "stones.lvl"), pack = indexOf(levels, "pack.lvl");
  ASSERT_GE(stones, 0);
  ASSERT_GE(pack, 0);
  int offered = 0;
  for (int i = 0; i <= 3; ++i) offered = std::max(offered, indexOf(levels, legacy[static_cast<size_t>(i)]));
  {
    PlayedGame g(levels, dir.path());
    ASSERT_EQ(g.data().levelID, stones);
    EXPECT_EQ(g.data().clearedLevels, offered) << "the four levels offered before are offered still";
    g.play("select", pack + 1);
    ASSERT_EQ(g.data().levelID, pack);
    EXPECT_EQ(g.layer().counterText(), "0 / par " + std::to_string(levels[static_cast<size_t>(pack)].par) + "  ★  best 2")
        << "the star stays on its level";
    g.play("select", stones + 1);
    clear(g, levels[static_cast<size_t>(stones)]);
    EXPECT_EQ(g.data().levelID, stones + 1);
    EXPECT_EQ(g.layer().records().levels.at("stones.lvl").best, static_cast<int>(solveLevel(levels[static_cast<size_t>(stones)]).solution.size()));
    g.run->quit();
  }
  // Written by file from then on: the next start moves nothing more.
  PlayedGame g(levels, dir.path());
  EXPECT_EQ(g.data().levelID, stones + 1);
  EXPECT_EQ(g.data().clearedLevels, std::max(offered, stones + 1));
  EXPECT_TRUE(g.layer().records().levels.at("pack.lvl").inPar);
}

// Played on one order, restarted on another: the records by file take the player to the
// same level, and the game plays on from it in the new order.
TEST(LevelPlaces, AReorderedPackPlaysOnFromTheSameLevel) {
  TempFolder dir;
  const std::vector<LevelDesc> before = packOf({"first.lvl", "pack.lvl", "stones.lvl", "queue.lvl"});
  {
    PlayedGame g(before, dir.path());
    clear(g, before[0]);
    clear(g, before[1]);
    ASSERT_EQ(g.data().levelID, 2);
    g.run->quit();
  }
  const std::string written = fileText(dir.path() + kRecordsFileName);
  EXPECT_NE(written.find("at stones.lvl 2\nreached stones.lvl 2\n"), std::string::npos) << written;

  const std::vector<LevelDesc> after = packOf({"stones.lvl", "queue.lvl", "first.lvl", "pack.lvl"});
  PlayedGame g(after, dir.path());
  EXPECT_EQ(g.data().levelID, 0) << "on stones.lvl, now the first";
  EXPECT_EQ(g.data().clearedLevels, 3) << "pack.lvl, cleared, is now the last";
  clear(g, after[0]);
  EXPECT_EQ(g.data().levelID, 1);
  EXPECT_EQ(g.run->levelOnBoard(), 1);
  const Records& r = g.layer().records();
  EXPECT_GT(r.levels.at("first.lvl").best, 0);
  EXPECT_GT(r.levels.at("pack.lvl").best, 0);
  EXPECT_GT(r.levels.at("stones.lvl").best, 0);
  EXPECT_EQ(r.levels.count("queue.lvl"), 0u);
}

}  // namespace
}  // namespace tomeli
