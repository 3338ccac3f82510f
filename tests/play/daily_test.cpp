// The daily puzzle: one level a date, the same whether made in small steps or on a thread;
// the date's reading; the day's best in the records file; the mark.
#include <gtest/gtest.h>

#include <string>

#include "play/daily.h"
#include "play/records.h"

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

TEST(DailyTest, TheRecordsFileKeepsTheBestCountOfEachDay) {
  Records r;
  r.levels["pack.lvl"] = {7, true};
  r.daily["2026-12-24"] = 12;
  r.daily["2026-12-25"] = 9;
  const std::string text = formatRecords(r);
  EXPECT_NE(text.find("\ndaily 2026-12-24 best 12\n"), std::string::npos) << text;
  Records back;
  ASSERT_EQ(parseRecords(text, back), RecordsFound::version2) << text;
  EXPECT_EQ(back.daily, r.daily);
  EXPECT_EQ(back.levels["pack.lvl"].best, 7);
  // A daily line that is not whole spoils the file as any bad line does.
  for (const char* bad : {"daily 2026-12-24 best 0", "daily 26-12-24 best 4", "daily 2026-12-24 best 4 x",
                          "daily 2026-12-24 worst 4", "daily 2026-12-24 best 4\ndaily 2026-12-24 best 5"}) {
    Records spoiled;
    EXPECT_EQ(parseRecords("tomeli records 2\nmarks off\n" + std::string(bad) + "\n", spoiled), RecordsFound::damaged) << bad;
    EXPECT_TRUE(spoiled.daily.empty());
  }
}

TEST(DailyTest, MarksAClearAgainstThePar) {
  EXPECT_EQ(dailyMark(8, 8), "★★★");
  EXPECT_EQ(dailyMark(12, 8), "★★");
  EXPECT_EQ(dailyMark(13, 8), "★");
  EXPECT_EQ(dailyMark(0, 8), "");
}

}  // namespace
}  // namespace tomeli
