// The daily puzzle: one level a day, generated from the local date alone, so every player
// gets the same level on the same day on any machine. The generator draws from the engine's
// own seeded source (no standard distribution, whose numbers differ between standard
// libraries) and proves on the deterministic game; rotators stay out of the mix, since a turn
// goes through sines and cosines that two maths libraries need not round alike.
//
// The level is generated off the frame: step() works for a time budget and can be called once
// a frame where there are no threads (the browser), or run on a thread with
// dailyLevelAsync(). The day's best count is kept by the play layer in the records file
// beside the save, keyed by the date (play/records.h).
#pragma once
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "play/generator.h"
#include "scenes/daily_source.h"

namespace tomeli {

struct LocalDate {
  int year = 1970, month = 1, day = 1;
  std::string text() const;  // "2026-12-24"
  friend bool operator<(const LocalDate& a, const LocalDate& b) { return a.text() < b.text(); }
};

LocalDate today();  // the device's local date
// "YYYY-MM-DD" with a real calendar day, or nothing.
std::optional<LocalDate> parseDate(const std::string& text);

// What the day's level is made of; the seed comes from the date alone.
GenerateOptions dailyOptions(const LocalDate& date);

class DailyPuzzle {
 public:
  explicit DailyPuzzle(const LocalDate& date);
  // Works for about `seconds` (one board at least); true once the level is ready.
  bool step(double seconds);
  bool ready() const { return ready_; }
  const GeneratedLevel& level() const { return generator_.level(); }
  const LocalDate& date() const { return date_; }

 private:
  LocalDate date_;
  Generator generator_;
  bool ready_ = false;
};

// The day's level generated on a thread of its own.
std::future<GeneratedLevel> dailyLevelAsync(const LocalDate& date);

// "★★★" at par, "★★" within half as many again, "★" for any clear; empty before a clear.
std::string dailyMark(int swipes, int par);

// The daily puzzle as the game scene's Daily button sees it: the level made on a thread, or
// a few milliseconds a frame when `threaded` is false; its status reads the records file.
class DailyGame : public DailySource {
 public:
  DailyGame(std::string dataFolder, const LocalDate& date, bool threaded);
  void tick() override;
  const LevelDesc* level() override;
  std::string day() const override { return date_.text(); }
  std::string status() override;

 private:
  LocalDate date_;
  std::string folder_;
  std::future<GeneratedLevel> pending_;
  std::unique_ptr<DailyPuzzle> stepped_;
  std::optional<GeneratedLevel> level_;
};

}  // namespace tomeli
