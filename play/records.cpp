#include "play/records.h"

#include <algorithm>
#include <sstream>

#include "progress/save_file.h"

namespace tomeli {

namespace {
constexpr const char* kHeader = "tomeli records 1";
constexpr int kMaxSwipes = 1000000;

// A whole decimal number in 1..max, nothing else.
bool number(const std::string& s, int max, int& out) {
  if (s.empty() || s.size() > 9) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > max) return false;
  out = static_cast<int>(v);
  return true;
}
// "YYYY-MM-DD", digits where digits go; the calendar is the daily puzzle's business.
bool dateText(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != 4 && i != 7 && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}
}  // namespace

std::string formatRecords(const Records& r) {
  std::ostringstream s;
  s << kHeader << "\n" << "marks " << (r.colourMarks ? "on" : "off") << "\n";
  for (size_t i = 0; i < r.levels.size(); ++i)
    if (r.levels[i].best > 0)
      s << "level " << i + 1 << " best " << r.levels[i].best << " par " << (r.levels[i].inPar ? "yes" : "no") << "\n";
  for (const std::string& line : r.elsewhere) s << line << "\n";
  for (const auto& [date, best] : r.daily) s << "daily " << date << " best " << best << "\n";
  return s.str();
}

bool parseRecords(const std::string& text, int levelCount, Records& out) {
  Records r;
  r.levels.assign(static_cast<size_t>(std::max(0, levelCount)), {});
  out = r;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  bool marksSeen = false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string a, b, c, d, e, f, extra;
    words >> a >> b;
    if (a == "marks" && !(words >> extra) && (b == "on" || b == "off") && !marksSeen) {
      r.colourMarks = b == "on";
      marksSeen = true;
      continue;
    }
    words >> c >> d;
    int level = 0, best = 0;
    if (a == "daily") {
      if (!dateText(b) || c != "best" || !number(d, kMaxSwipes, best) || (words >> extra) || r.daily.count(b))
        return false;
      r.daily[b] = best;
      continue;
    }
    words >> e >> f;
    if (a != "level" || !number(b, kMaxSwipes, level) || c != "best" || !number(d, kMaxSwipes, best) || e != "par" ||
        (f != "yes" && f != "no") || (words >> extra))
      return false;
    if (level > levelCount) {
      r.elsewhere.push_back(line);
      continue;
    }
    LevelRecord& rec = r.levels[static_cast<size_t>(level - 1)];
    if (rec.best > 0) return false;  // a level twice
    rec.best = best;
    rec.inPar = f == "yes";
  }
  out = std::move(r);
  return true;
}

Records loadRecords(const std::string& folder, int levelCount) {
  Records r;
  FileRead f = readFileBounded(folder + kRecordsFileName);
  const std::string text = f.status == ReadStatus::ok ? std::string(f.bytes.begin(), f.bytes.end()) : std::string();
  parseRecords(text, levelCount, r);
  return r;
}

bool saveRecords(const std::string& folder, const Records& r) {
  const std::string text = formatRecords(r);
  return ensureFolder(folder) &&
         writeFileAtomically(folder + kRecordsFileName, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace tomeli
