/*
 * Turns the player's records into lines of text and back, and keeps that text in one file in the
 * save folder. Writing uses the second header; reading accepts both and, under the first, turns
 * level numbers into file names through the legacy order the caller passes. Reading is all or
 * nothing: one line it does not understand makes the whole text damaged and leaves the records at
 * their defaults, so formatRecords() and parseRecords() must change together.
 */
#include "play/records.h"

#include <algorithm>
#include <sstream>

#include "progress/save_file.h"
#include "scenes/level_text.h"
#include "scenes/pack.h"

namespace tomeli {

namespace {
constexpr const char* kHeader1 = "tomeli records 1";
constexpr const char* kHeader2 = "tomeli records 2";
constexpr int kMaxSwipes = 1000000;
constexpr int kMaxIndex = 1000000;
constexpr size_t kMaxName = 255;

// A whole decimal number in min..max, nothing else.
bool number(const std::string& s, int min, int max, int& out) {
  // Nine digits at most keep v below 1,000,000,000, which fits even a 32-bit long. Signs and
  // spaces fail the digit test, and out is untouched on failure.
  if (s.empty() || s.size() > 9) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}
// Starts at 1 because a best of 0 stands for no record.
bool number(const std::string& s, int max, int& out) { return number(s, 1, max, out); }
// "YYYY-MM-DD", digits where digits go; the calendar is the daily puzzle's business.
bool dateText(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != 4 && i != 7 && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}
// A file name as the play order allows them: letters, digits, '_', '-' and '.'.
bool nameText(const std::string& s) {
  // A space would split the name into two words when the line is read back.
  return !s.empty() && s.size() <= kMaxName && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}
}  // namespace

const std::vector<std::string>& legacyLevelFiles() {
  // Read once, on the first call; without the file the list is empty, and version 1 levels then
  // keep their numbers as names.
  static const std::vector<std::string> files = [] {
    auto text = contentFile("levels/legacy-order.txt");
    return text ? parseLevelOrder(*text, "levels/legacy-order.txt").files : std::vector<std::string>{};
  }();
  return files;
}

std::string recordName(const std::string& file) {
  // "levels/a.txt" gives "a.txt"; a name without a slash comes back whole.
  const size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::string formatRecords(const Records& r) {
  std::ostringstream s;
  s << kHeader2 << "\n" << "marks " << (r.colourMarks ? "on" : "off") << "\n";
  auto place = [&](const char* word, const LevelPlace& p) {
    if (!nameText(p.file)) return;
    s << word << " " << p.file;
    // A negative index means the position is unknown, so the name is written alone.
    if (p.index >= 0) s << " " << p.index;
    s << "\n";
  };
  place("at", r.at);
  place("reached", r.reached);
  // Only what reads back: a name the reader would refuse would cost the whole file.
  for (const auto& [name, rec] : r.levels)
    if (rec.best > 0 && nameText(name)) s << "level " << name << " best " << rec.best << " par " << (rec.inPar ? "yes" : "no") << "\n";
  for (const auto& [date, best] : r.daily) s << "daily " << date << " best " << best << "\n";
  return s.str();
}

RecordsFound parseRecords(const std::string& text, Records& out, const std::vector<std::string>& legacy) {
  out = Records{};
  // Filled apart from out, so a failure halfway leaves no partial records with the caller.
  Records r;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || (line != kHeader1 && line != kHeader2)) return RecordsFound::damaged;
  const bool v1 = line == kHeader1;
  bool marksSeen = false, atSeen = false, reachedSeen = false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string a, b, c, d, e, f, extra;
    words >> a >> b;
    // A repeated or malformed marks line is not taken here; it falls through to the level check
    // below, which refuses it.
    if (a == "marks" && !(words >> extra) && (b == "on" || b == "off") && !marksSeen) {
      r.colourMarks = b == "on";
      marksSeen = true;
      continue;
    }
    if (!v1 && (a == "at" || a == "reached")) {
      bool& seen = a == "at" ? atSeen : reachedSeen;
      LevelPlace& p = a == "at" ? r.at : r.reached;
      // The index is optional: a place by its name alone is taken as the save's.
      if (seen || !nameText(b) || ((words >> c) && !number(c, 0, kMaxIndex, p.index)) || (words >> extra))
        return RecordsFound::damaged;
      p.file = b;
      seen = true;
      continue;
    }
    words >> c >> d;
    int best = 0;
    if (a == "daily") {
      // A date given twice is refused too, as neither best could be preferred.
      if (!dateText(b) || c != "best" || !number(d, kMaxSwipes, best) || (words >> extra) || r.daily.count(b))
        return RecordsFound::damaged;
      r.daily[b] = best;
      continue;
    }
    words >> e >> f;
    if (a != "level" || c != "best" || !number(d, kMaxSwipes, best) || e != "par" || (f != "yes" && f != "no") ||
        (words >> extra))
      return RecordsFound::damaged;
    std::string name = b;
    if (v1) {
      // The level's number in the old play order; past it, the number stays its name.
      int level = 0;
      if (!number(b, kMaxSwipes, level)) return RecordsFound::damaged;
      // With 20 legacy names, level 3 becomes legacy[2], while level 25 is kept under the name
      // "25".
      name = static_cast<size_t>(level) <= legacy.size() ? legacy[static_cast<size_t>(level) - 1] : std::to_string(level);
    } else if (!nameText(name)) {
      return RecordsFound::damaged;
    }
    // emplace() does not overwrite, so its false result reveals the duplicate.
    if (!r.levels.emplace(name, LevelRecord{best, f == "yes"}).second) return RecordsFound::damaged;  // a level twice
  }
  out = std::move(r);
  return v1 ? RecordsFound::version1 : RecordsFound::version2;
}

Records loadRecords(const std::string& folder, RecordsFound* found) {
  Records r;
  FileRead f = readFileBounded(folder + kRecordsFileName);
  RecordsFound what = RecordsFound::none;
  // A missing file stays none, while any other failed read counts as damaged; in both cases the
  // defaults are returned.
  if (f.status == ReadStatus::ok)
    what = parseRecords(std::string(f.bytes.begin(), f.bytes.end()), r);
  else if (f.status != ReadStatus::missing)
    what = RecordsFound::damaged;
  if (found) *found = what;
  return r;
}

bool saveRecords(const std::string& folder, const Records& r) {
  const std::string text = formatRecords(r);
  // The folder must exist before the write, and a failure of either step returns false.
  return ensureFolder(folder) &&
         writeFileAtomically(folder + kRecordsFileName, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace tomeli
