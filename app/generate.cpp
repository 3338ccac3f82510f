// tomeli generate: fresh levels, each proved on the real game, written as level files.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "app/cli.h"
#include "app/progress_bar.h"
#include "play/canonical.h"
#include "play/daily.h"
#include "play/generator.h"
#include "scenes/pack.h"

namespace tomeli {

namespace {

// The whole string must be a number from lo to hi: stol stops at the first odd character, so "12x"
// gives used 2 against a size of 3 and is refused. Empty or overflowing text makes stol throw,
// which the catch turns into false. `out` changes only on success.
bool parseNumber(const std::string& s, long lo, long hi, long& out) {
  try {
    size_t used = 0;
    const long v = std::stol(s, &used);
    if (used != s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

// Splits at the first `sep`, and both halves must pass parseNumber with the same limits: "8x10"
// gives a = 8 and b = 10. If only the second half is bad, `a` has already been set, so callers
// must not use either value after false.
bool parsePair(const std::string& s, char sep, long lo, long hi, long& a, long& b) {
  const size_t at = s.find(sep);
  return at != std::string::npos && parseNumber(s.substr(0, at), lo, hi, a) && parseNumber(s.substr(at + 1), lo, hi, b);
}

}  // namespace

const char* kGenerateUsage =
    "usage: tomeli generate --out DIR [--pieces obstacles,paths,doors,rotators,changers|plain]\n"
    "                       [--size COLSxROWS] [--colours N] [--blocks N] [--par MIN-MAX]\n"
    "                       [--seed N] [--count N] [--min-states N] [--max-states N]\n"
    "                       [--attempts N] [--verbose: the last board that broke, to stderr]\n"
    "                       [--rotators N] [--doors N] [--changers N]: that many (1 to 3) of the device,\n"
    "                       which joins the mix; [--cube]: a keyboard cube; [--targets-on-arms]\n"
    "                       [--max-luck PERCENT]: drop levels random swipes clear more often\n"
    "                       [--uses doors,rotator,changer]: devices the shortest solution must use\n"
    "                       [--obstacle-share MIN-MAX]: percent of the floor obstacles take (10-20)\n"
    "                       [--every-device]: every rotator turns and every changer paints on it\n";

const char* kDailyUsage = "usage: tomeli daily [--date YYYY-MM-DD] [--out FILE.lvl]\n";

// Collects the options, gathers the levels that must not be repeated, then steps the generator and
// writes each find at once. Returns 2 for bad arguments, 1 when a folder or file fails, 3 when the
// attempts run out before `count` levels are found, and 0 otherwise.
int generateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  GenerateOptions o;
  std::string dir;
  long count = 1, attempts = 100000;
  bool verbose = false;
  bool counted[3] = {};  // --rotators, --doors, --changers given: the device joins the mix
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    const std::string v = hasValue ? args[i + 1] : std::string();
    long x = 0, y = 0;
    std::string error;
    // An option at the very end of the line has no value, so it starts out as failed and gets the
    // "bad value" message.
    bool ok = hasValue;
    // These switches stand alone; the `continue` skips the extra ++i below, which would otherwise
    // swallow the next argument.
    if (a == "--verbose" || a == "--cube" || a == "--targets-on-arms" || a == "--every-device") {
      (a == "--verbose" ? verbose : a == "--cube" ? o.cube : a == "--targets-on-arms" ? o.targetsOnArms : o.everyDevice) = true;
      continue;
    }
    // In the branches below, the comma lets the assignments into `o` run even when parsing failed,
    // storing whatever x and y hold. That does no harm because a false `ok` returns right after
    // the chain, before `o` is used. A new branch has to clear `ok` on bad input in the same way.
    if (a == "--out") dir = v;
    else if (a == "--pieces") ok = ok && parsePieceMix(v, o, error);
    else if (a == "--size") ok = ok && parsePair(v, 'x', 3, kMaxGridSize - 2, x, y), o.cols = static_cast<int>(x), o.rows = static_cast<int>(y);
    else if (a == "--colours" || a == "--colors") ok = ok && parseNumber(v, 1, 5, x), o.colours = static_cast<int>(x);
    else if (a == "--rotators") ok = ok && parseNumber(v, 1, 3, x), o.rotatorCount = static_cast<int>(x), counted[0] = true;
    else if (a == "--doors") ok = ok && parseNumber(v, 1, 3, x), o.doorPairs = static_cast<int>(x), counted[1] = true;
    else if (a == "--changers") ok = ok && parseNumber(v, 1, 3, x), o.changerCount = static_cast<int>(x), counted[2] = true;
    else if (a == "--max-luck") ok = ok && parseNumber(v, 0, 100, x), o.maxLuck = static_cast<double>(x) / 100.0;
    else if (a == "--obstacle-share") ok = ok && parsePair(v, '-', 0, 60, x, y) && x <= y, o.obstacleShareMin = static_cast<int>(x), o.obstacleShareMax = static_cast<int>(y);
    else if (a == "--uses") ok = ok && parseDeviceList(v, o.mustUse, error);
    else if (a == "--blocks") ok = ok && parseNumber(v, 1, 12, x), o.blocks = static_cast<int>(x);
    else if (a == "--par") ok = ok && parsePair(v, '-', 1, 200, x, y) && x <= y, o.parMin = static_cast<int>(x), o.parMax = static_cast<int>(y);
    else if (a == "--seed") ok = ok && parseNumber(v, 0, 2147483647, x), o.seed = static_cast<uint64_t>(x);
    else if (a == "--count") ok = ok && parseNumber(v, 1, 1000, count);
    else if (a == "--max-states") ok = ok && parseNumber(v, 10, 2000000, x), o.maxStates = static_cast<size_t>(x);
    else if (a == "--min-states") ok = ok && parseNumber(v, 0, 2000000, x), o.minStates = static_cast<size_t>(x);
    else if (a == "--attempts") ok = ok && parseNumber(v, 1, 100000000, attempts);
    else {
      err << "tomeli generate: unexpected argument '" << a << "'\n" << kGenerateUsage;
      return 2;
    }
    if (!ok) {
      err << "tomeli generate: bad value for " << a << (error.empty() ? "" : ": " + error) << "\n" << kGenerateUsage;
      return 2;
    }
    // Steps over the value just used; the loop's own ++i then moves on to the next option.
    ++i;
  }
  // Joined after the loop so that the order of options does not matter: with --doors 2, doors stay
  // in the mix whether --pieces comes before or after it.
  o.rotators = o.rotators || counted[0];
  o.doors = o.doors || counted[1];
  o.changers = o.changers || counted[2];
  if (dir.empty()) {
    err << "tomeli generate: needs --out DIR\n" << kGenerateUsage;
    return 2;
  }
  // Checked once all options are read, so it compares the final numbers, including a default for
  // whichever of the two was not given.
  if (o.blocks < o.colours) {
    err << "tomeli generate: --blocks must be at least --colours (each colour needs a block)\n";
    return 2;
  }
  // The error code keeps create_directories from throwing. Success is judged by whether the folder
  // exists afterwards, so one that was already there is fine.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir)) {
    err << "tomeli generate: cannot make the folder " << dir << "\n";
    return 1;
  }

  // Never a twin of a shipped level, nor of one already in the output folder.
  std::set<std::string> known;
  for (const LevelDesc& l : loadLevelPack().levels) known.insert(canonicalForm(l));
  const std::string orderPath = dir + "/order.txt";
  std::string orderText;
  // A folder without order.txt counts as new and its levels are not loaded. An order file that
  // cannot be read ends the command here, before anything is written, because the file is later
  // rewritten whole from this text.
  if (std::filesystem::exists(orderPath)) {
    std::string error;
    auto text = readTextFile(orderPath, 1 << 20, error);
    if (!text) {
      err << error << "\n";
      return 1;
    }
    orderText = *text;
    for (const LevelDesc& l : loadLevelPack(dir).levels) known.insert(canonicalForm(l));
  }

  // The bar redraws itself with carriage returns, so it is drawn only when stderr is a terminal
  // and stays out of redirected output.
  const bool tty = isatty(STDERR_FILENO);
  const auto t0 = std::chrono::steady_clock::now();
  Generator gen(o, known);
  std::vector<std::string> written;
  // Stops at whichever comes first: enough levels written or `attempts` boards tried. Boards that
  // yield no level count towards the attempts too.
  while (static_cast<long>(written.size()) < count && static_cast<long>(gen.stats().candidates) < attempts) {
    if (tty)
      err << "\r" << progressBar(written.size(), static_cast<size_t>(count)) << "  " << gen.stats().candidates
          << " boards" << std::flush;
    if (!gen.step(0)) continue;  // one board a call, so --attempts counts exactly
    const GeneratedLevel& g = gen.level();
    // Numbering starts at 1 in each run: seed 7 names its third level gen-7-3.lvl. Running the
    // same seed into the same folder therefore reuses the names, and the files are replaced.
    const std::string name = "gen-" + std::to_string(o.seed) + "-" + std::to_string(written.size() + 1) + ".lvl";
    std::ofstream file(dir + "/" + name, std::ios::binary | std::ios::trunc);
    file << g.text;
    // A failed open leaves the stream in a failed state, and flushing brings out write errors
    // still hidden in the buffer, so this one test covers both before the name is recorded.
    if (!file.flush()) {
      err << "\ntomeli generate: cannot write " << dir << "/" << name << "\n";
      return 1;
    }
    written.push_back(name);
    // Blanks the progress line, so that the result does not land on top of the bar when both
    // streams share a terminal.
    if (tty) err << "\r" << std::string(60, ' ') << "\r";
    out << dir << "/" << name << ": par " << g.level.par << ", " << difficultyLine(g.difficulty) << "\n";
  }
  if (tty) err << "\r" << std::string(60, ' ') << "\r";

  // The new files join the end of the folder's play order.
  if (!written.empty()) {
    // Names are looked up with a newline on both sides, so only a whole line matches, not the tail
    // of a longer name. That is why the text must end in a newline before anything is appended; in
    // a new file the heading line provides the one before the first name. A name already found is
    // not listed twice.
    if (!orderText.empty() && orderText.back() != '\n') orderText += "\n";
    if (orderText.empty()) orderText = "# Play order: one level file a line.\n";
    for (auto& n : written)
      if (orderText.find("\n" + n + "\n") == std::string::npos) orderText += n + "\n";
    // Written only after the level files have been flushed, so the new lines name files that were
    // written successfully.
    std::ofstream order(orderPath, std::ios::binary | std::ios::trunc);
    order << orderText;
    if (!order.flush()) {
      err << "tomeli generate: cannot write " << orderPath << "\n";
      return 1;
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const GeneratorStats& st = gen.stats();
  // Cuts the time to one decimal without rounding: 12.37 s becomes 123, then 12.3.
  out << written.size() << " level" << (written.size() == 1 ? "" : "s") << " (" << pieceMixName(o) << ", par "
      << o.parMin << "-" << o.parMax << ") in " << static_cast<long>(secs * 10) / 10.0 << " s: " << st.candidates
      << " boards mapped, " << st.proofs << " levels proved; dropped " << st.broken << " that break the board, "
      << st.tooLarge << " too large to map, " << st.tooSmall << " too small, " << st.tooShallow << " with nothing at that distance, " << st.twins
      << " twins, " << st.tooLucky << " too easy by luck, " << st.devicesUnused << " whose solution leaves a device out, " << st.spareDevices
      << " with a spare rotator or changer\n";
  if (!st.lastBroken.empty()) {
    out << "last broken board " << st.lastBroken << "\n";
    if (verbose) err << st.lastBrokenText;
  }
  return static_cast<long>(written.size()) == count ? 0 : 3;
}

// Prints the day's level, or writes it to the --out file; the summary line goes to `out` either
// way. Without --date it takes today's puzzle. An option that lacks its value falls through to the
// usage text and status 2, while a failed write gives 1.
int dailyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  LocalDate date = today();
  std::string file;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--date" && i + 1 < args.size()) {
      auto d = parseDate(args[++i]);
      if (!d) {
        err << "tomeli daily: --date takes a calendar day, YYYY-MM-DD\n";
        return 2;
      }
      date = *d;
    } else if (args[i] == "--out" && i + 1 < args.size()) {
      file = args[++i];
    } else {
      err << kDailyUsage;
      return 2;
    }
  }
  DailyPuzzle puzzle(date);
  // The work happens inside step, hence the empty body. The loop has no limit of its own, and
  // level() is read only once step has returned true.
  while (!puzzle.step(1.0)) {
  }
  const GeneratedLevel& g = puzzle.level();
  if (file.empty()) {
    out << g.text;
  } else {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << g.text;
    if (!f.flush()) {
      err << "tomeli daily: cannot write " << file << "\n";
      return 1;
    }
  }
  out << "# " << date.text() << ": par " << g.level.par << ", " << difficultyLine(g.difficulty) << "\n";
  return 0;
}

}  // namespace tomeli
