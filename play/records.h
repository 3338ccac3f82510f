// The player's records that the save record has no room for: the best swipe count of each
// level, the in-par marks, and the colour-marks setting. They live in a second file beside
// the save ("tomeli_records.txt"), so the save's bytes stay what .NET reads. The file is
// text, one line a level:
//
//   tomeli records 1
//   marks on
//   level 3 best 7 par yes
//   daily 2026-12-24 best 9
//
// The first line names the format and its version. `marks` is `on` or `off`. A level line
// holds the level's number counted from 1, its best swipe count (1 or more) and whether it
// was ever cleared in its par. A daily line holds a date of the daily puzzle and the best
// swipe count that cleared that day's level. A missing file, or one that is not this format from its first
// line to its last, leaves every record at its default; a line for a level the pack does not
// have is kept as it stands and written back, in case that level comes back.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace tomeli {

struct LevelRecord {
  int best = 0;        // 0: never cleared
  bool inPar = false;  // cleared in par at least once; the mark stays
};

struct Records {
  bool colourMarks = false;
  std::vector<LevelRecord> levels;      // by level index
  std::vector<std::string> elsewhere;  // lines for levels past the pack, as read
  std::map<std::string, int> daily;     // the daily puzzle's best count, by date ("2026-12-24")
};

inline constexpr const char* kRecordsFileName = "/tomeli_records.txt";

std::string formatRecords(const Records& r);
// `levelCount` levels; false (and `out` at its defaults) when the text is not a whole,
// well-formed records file.
bool parseRecords(const std::string& text, int levelCount, Records& out);

// From the file in `folder`; defaults when it is missing or damaged. The save is untouched.
Records loadRecords(const std::string& folder, int levelCount);
// Written atomically, as the save is.
bool saveRecords(const std::string& folder, const Records& r);

}  // namespace tomeli
