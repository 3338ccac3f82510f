// The daily puzzle: one level a date, the same whether made in small steps or on a thread;
// the date's reading; and the small file of the player's daily results.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "play/daily.h"
#include "play/temp_folder.h"

namespace tomeli {
namespace {

TEST(DailyTest, OneDateOneLevelWhetherSteppedOrOnAThread) {
  const LocalDate day{2026, 12, 24};
  DailyPuzzle stepped(day);
  int calls = 0;
  while (!stepped.step(0) && calls < 5000) ++calls;  // one board a call, as a frame would
  ASSERT_TRUE(stepped.ready());
  const GeneratedLevel threaded = dailyLevelAsync(day).get();
  EXPECT_EQ(stepped.level().text, threaded.text);
  EXPECT_NE(threaded.text.find("title: Daily 2026-12-24\n"), std::string::npos) << threaded.text;
  const GenerateOptions o = dailyOptions(day);
  EXPECT_GE(threaded.level.par, o.parMin);
  EXPECT_LE(threaded.level.par, o.parMax);
  EXPECT_FALSE(o.rotators) << "a turn's sines need not round alike on every machine";

  DailyPuzzle tomorrow({2026, 12, 25});
  while (!tomorrow.step(1)) {
  }
  EXPECT_NE(tomorrow.level().text, threaded.text);
}

TEST(DailyTest, ReadsOnlyRealCalendarDays) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"2026-12-24", true}, {"2024-02-29", true}, {"2023-02-29", false}, {"2026-13-01", false},
               {"2026-04-31", false}, {"26-12-24", false},  {"2026-12-24x", false}, {"", false},
               {"-001-01-01", false}};
  for (const Case& c : cases) EXPECT_EQ(parseDate(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(parseDate("2026-01-05")->text(), "2026-01-05");
}

TEST(DailyTest, KeepsTheBestCountOfEachDayInItsOwnFile) {
  TempFolder dir;
  const LocalDate a{2026, 12, 24}, b{2026, 12, 25};
  {
    DailyRecords r(dir.path());
    EXPECT_FALSE(r.best(a));
    EXPECT_TRUE(r.recordClear(a, 12));
    EXPECT_TRUE(r.recordClear(a, 15));  // not better: kept as it was
    EXPECT_TRUE(r.recordClear(b, 9));
  }
  DailyRecords again(dir.path());
  EXPECT_EQ(again.best(a), 12);
  EXPECT_EQ(again.best(b), 9);
  again.recordClear(a, 10);
  EXPECT_EQ(DailyRecords(dir.path()).best(a), 10);
}

TEST(DailyTest, ADamagedRecordsFileLosesOnlyItsDamagedLines) {
  TempFolder dir;
  std::ofstream(dir.path() + "/daily.txt") << "2026-12-24 8\ngarbage\n2026-02-30 4\n2026-12-25 -3\n\xff\xfe\n2026-12-26 11\n";
  DailyRecords r(dir.path());
  EXPECT_EQ(r.best({2026, 12, 24}), 8);
  EXPECT_EQ(r.best({2026, 12, 26}), 11);
  EXPECT_FALSE(r.best({2026, 12, 25}));
  EXPECT_FALSE(r.best({2026, 2, 28}));
}

TEST(DailyTest, MarksAClearAgainstThePar) {
  EXPECT_EQ(DailyRecords::mark(8, 8), "★★★");
  EXPECT_EQ(DailyRecords::mark(12, 8), "★★");
  EXPECT_EQ(DailyRecords::mark(13, 8), "★");
  EXPECT_EQ(DailyRecords::mark(0, 8), "");
}

}  // namespace
}  // namespace tomeli
