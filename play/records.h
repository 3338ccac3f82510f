// The player's records that the save record has no room for: the best swipe count of each
// level, the in-par marks, the colour-marks setting, and which levels the save's positions
// stand for. They live in a second file beside the save ("tomeli_records.txt"), so the
// save's bytes stay what .NET reads. The file is text, one line a level:
//
//   tomeli records 2
//   marks on
//   at hinge.lvl 12
//   reached lockstep.lvl 40
//   level hinge.lvl best 5 par yes
//   daily 2026-12-24 best 9
//
// The first line names the format and its version. `marks` is `on` or `off`. `at` and
// `reached` name the level in play and the highest level reached by file, each with the
// index the save held for it when both were written (the save keeps positions only; these
// put them back on the same levels after the pack is reordered, see level_places.h). A level
// line holds the level's file name, its best swipe count (1 or more) and whether it was ever
// cleared in its par. A daily line holds a date of the daily puzzle and the best swipe count
// that cleared that day's level. A missing file, or one that is not this format from its
// first line to its last, leaves every record at its default; a line for a file the pack
// does not have is kept as it stands and written back, in case that level comes back.
//
// Version 1 files ("tomeli records 1", `level N ...` with the level's number counted from 1,
// no `at` or `reached`) are still read: their numbers are the positions of the old play
// order (content/levels/legacy-order.txt) and become its file names; a number past that
// order keeps its digits as its name. They are written back as version 2.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace tomeli {

struct LevelRecord {
  int best = 0;        // 0: never cleared
  bool inPar = false;  // cleared in par at least once; the mark stays
};

// A level the save's position stands for: its file, and the position the save held for it.
struct LevelPlace {
  std::string file;  // empty: not named
  int index = -1;    // -1: not given
};

struct Records {
  bool colourMarks = false;
  std::map<std::string, LevelRecord> levels;  // by the level's file name ("hinge.lvl")
  std::map<std::string, int> daily;           // the daily puzzle's best count, by date ("2026-12-24")
  LevelPlace at, reached;                     // the save's levelID and clearedLevels
};

// What a records file turned out to be.
enum class RecordsFound { none, damaged, version1, version2 };

inline constexpr const char* kRecordsFileName = "/tomeli_records.txt";

// The play order before the chapters (content/levels/legacy-order.txt), by which version 1
// records and the saves of that time count their levels.
const std::vector<std::string>& legacyLevelFiles();

// A level's file name as records name it: the last part of its path.
std::string recordName(const std::string& file);

// Always version 2.
std::string formatRecords(const Records& r);
// version1 or version2; damaged (and `out` at its defaults) when the text is not a whole,
// well-formed records file. Version 1 numbers are read through `legacy`.
RecordsFound parseRecords(const std::string& text, Records& out,
                          const std::vector<std::string>& legacy = legacyLevelFiles());

// From the file in `folder`; defaults when it is missing or damaged. The save is untouched.
Records loadRecords(const std::string& folder, RecordsFound* found = nullptr);
// Written atomically, as the save is.
bool saveRecords(const std::string& folder, const Records& r);

}  // namespace tomeli
