/*
 * Turns a calendar date into a level and its status line. dailyOptions() derives the recipe from
 * the date, DailyPuzzle feeds it to a Generator, and DailyGame either waits for a std::async
 * thread or advances the search through tick(). Both routes end in level_, which level() and
 * status() read.
 */
#include "play/daily.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "play/records.h"

namespace tomeli {

std::string LocalDate::text() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

LocalDate today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<LocalDate> parseDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The tail must stay unread: "2026-1-01x" has ten characters too, but yields a fourth item and
  // is refused.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > days[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
  return LocalDate{y, m, d};
}

GenerateOptions dailyOptions(const LocalDate& date) {
  GenerateOptions o;
  o.obstacles = o.paths = true;
  o.changers = date.day % 2 == 0;  // every other day a changer joins the mix
  o.cols = o.rows = 6;
  o.colours = 2;
  o.blocks = 3;
  o.parMin = 7;
  o.parMax = 11;
  // Month and day take two digits each, so no two dates share a seed: 2026-12-24 gives 20261224.
  o.seed = static_cast<uint64_t>(date.year) * 10000 + static_cast<uint64_t>(date.month) * 100 +
           static_cast<uint64_t>(date.day);
  o.title = "Daily " + date.text();
  return o;
}

DailyPuzzle::DailyPuzzle(const LocalDate& date) : date_(date), generator_(dailyOptions(date)) {}

bool DailyPuzzle::step(double seconds) {
  // Another generator step could replace the finished level, so stepping stops once ready_ is set.
  if (!ready_) ready_ = generator_.step(seconds);
  return ready_;
}

std::future<GeneratedLevel> dailyLevelAsync(const LocalDate& date) {
  // The date is captured by value because the thread can outlive the caller's reference.
  return std::async(std::launch::async, [date] {
    DailyPuzzle p(date);
    while (!p.step(1.0)) {
    }
    return p.level();
  });
}

std::string dailyMark(int swipes, int par) {
  if (swipes < 1 || par < 1) return "";
  if (swipes <= par) return "★★★";
  // Whole numbers avoid rounding: at par 7, 10 swipes give 20 <= 21 and two stars, 11 give 22 and
  // one.
  if (2 * swipes <= 3 * par) return "★★";
  return "★";
}

DailyGame::DailyGame(std::string dataFolder, const LocalDate& date, bool threaded)
    : date_(date), folder_(std::move(dataFolder)) {
  if (threaded)
    pending_ = dailyLevelAsync(date);
  else
    stepped_ = std::make_unique<DailyPuzzle>(date);
}

void DailyGame::tick() {
  if (level_ || !stepped_) return;
  if (stepped_->step(0.004)) {
    // Copied before reset(), which destroys the puzzle that level() refers into.
    level_ = stepped_->level();
    stepped_.reset();
  }
}

const LevelDesc* DailyGame::level() {
  // The zero wait only polls, so a frame is not held up. get() leaves pending_ invalid, and level_
  // keeps the result from then on.
  if (!level_ && pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    level_ = pending_.get();
  return level_ ? &level_->level : nullptr;
}

std::string DailyGame::status() {
  std::string s = date_.text();
  if (!level()) return s + "  …";
  s += "  par " + std::to_string(level_->level.par);
  const Records records = loadRecords(folder_);
  if (auto it = records.daily.find(day()); it != records.daily.end())
    s += "  best " + std::to_string(it->second) + " " + dailyMark(it->second, level_->level.par);
  return s;
}

}  // namespace tomeli
