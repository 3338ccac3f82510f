// tomeli solve and tomeli check.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/cli.h"
#include "app/progress_bar.h"
#include "play/canonical.h"
#include "play/solver.h"
#include "play/state_graph.h"
#include "scenes/pack.h"

namespace tomeli {

namespace {
// "broken board after RUL: block 1 and block 2 on one cell (3, 2); ..."
std::string brokenText(const SolveResult& r) {
  // The first violation follows the colon after a space and the later ones are joined with "; ".
  // An empty solution means the board was already broken before any swipe, hence "no swipe".
  std::string t = std::string("broken board after ") + (r.solution.empty() ? "no swipe" : r.solution) + ":";
  for (size_t i = 0; i < r.violations.size(); ++i) t += (i ? "; " : " ") + r.violations[i];
  return t;
}

// Writes out only on success, so a refused value leaves the caller's default in place. stoi throws
// on text without digits and on overflow, and both end in the catch. It also stops quietly at the
// first odd character: "12x" gives 12 with used = 2 against a size of 3, so comparing the two
// refuses it.
bool parseLimit(const std::string& s, int& out) {
  try {
    size_t used = 0;
    int v = std::stoi(s, &used);
    if (used != s.size() || v < 1 || v > 1000) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}
}  // namespace

// Exit status: 0 when solved, 1 when the level does not load, 2 for wrong arguments, 3 when the
// search ends without a solution for whatever reason.
int solveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file;
  SolveLimits limits;
  for (size_t i = 0; i < args.size(); ++i) {
    // A trailing --max-swipes with no value fails this test and is refused below as an unexpected
    // argument.
    if (args[i] == "--max-swipes" && i + 1 < args.size()) {
      if (!parseLimit(args[++i], limits.maxSwipes)) {
        err << "tomeli solve: --max-swipes takes a whole number 1 to 1000\n";
        return 2;
      }
    } else if (!args[i].empty() && args[i][0] != '-' && file.empty()) {
      file = args[i];
    } else {
      err << "tomeli solve: unexpected argument '" << args[i] << "'\nusage: tomeli solve FILE [--max-swipes N]\n";
      return 2;
    }
  }
  if (file.empty()) {
    err << "usage: tomeli solve FILE [--max-swipes N]\n";
    return 2;
  }
  auto level = loadLevelFile(file, err);
  if (!level) return 1;
  SolveResult r = solveLevel(*level, limits);
  // A search too quick for the clock reports 0 seconds; the rate is then 0 rather than a division
  // by zero.
  const double rate = r.seconds > 0 ? static_cast<double>(r.states) / r.seconds : 0;
  if (r.outcome == SolveResult::Outcome::solved)
    out << (r.solution.empty() ? "(no swipe needed)" : r.solution) << "\nlength: " << r.solution.size() << "\n";
  else if (r.outcome == SolveResult::Outcome::noSolution)
    out << "no solution within " << limits.maxSwipes << " swipes\n";
  else if (r.outcome == SolveResult::Outcome::broken)
    out << brokenText(r) << "\n";
  else
    out << "gave up: " << r.note << "\n";
  // The rate prints without decimals and the time with three; both settings stay on the caller's
  // stream afterwards.
  out << "states: " << r.states << "\nstates per second: " << std::fixed << std::setprecision(0) << rate
      << "\ntime: " << std::setprecision(3) << r.seconds << " s\n";
  // The difficulty needs the whole state graph, a second and larger piece of work than the
  // shortest solution, so it is done only for a solved level. The --max-swipes limit is not passed
  // to it, and its result does not change the exit status.
  if (r.outcome == SolveResult::Outcome::solved) {
    StateGraph g = exploreLevel(*level);
    if (g.outcome == StateGraph::Outcome::complete)
      out << "difficulty: " << difficultyLine(measureGraph(g)) << "\n";
    else
      out << "difficulty: unknown (" << g.note << ")\n";
    if (!g.broken.empty()) out << "broken board " << g.broken << "\n";
  }
  return r.outcome == SolveResult::Outcome::solved ? 0 : 3;
}

namespace {

// What check learns of one level: its whole graph and the measures drawn from it.
struct LevelReport {
  StateGraph graph;
  // Keeps its default values when the graph is not complete, so read it only after checking
  // graph.outcome.
  Difficulty difficulty;
  // Stays empty when the level has no solution; the table then prints "-".
  std::string devices;
};

// Each step needs the one before: measures are drawn only from a complete graph, and devices only
// from a known solution. Several threads run this at once, each on a different level.
LevelReport reportLevel(const LevelDesc& level) {
  LevelReport r;
  r.graph = exploreLevel(level);
  if (r.graph.outcome != StateGraph::Outcome::complete) return r;
  r.difficulty = measureGraph(r.graph);
  if (r.difficulty.solvable) r.devices = devicesUsed(level, r.difficulty.solution);
  return r;
}

// The chapter a level belongs to (its index in pack.chapters), or -1 before any chapter.
int chapterOf(const LevelPack& pack, size_t level) {
  // The last chapter starting at or before the level wins, which relies on the chapters being in
  // rising order of their first level. With chapters starting at 0, 5 and 12, level 7 gives 1.
  int at = -1;
  for (size_t c = 0; c < pack.chapters.size(); ++c)
    if (pack.chapters[c].first <= level) at = static_cast<int>(c);
  return at;
}
bool opensChapter(const LevelPack& pack, size_t level) {
  for (const Chapter& c : pack.chapters)
    if (c.first == level) return true;
  return false;
}

// A level luck alone clears this often is no puzzle: past the first chapter every level but
// a chapter's opening (a safe first look at its idea) must stay at or below it.
constexpr double kMostRandomClear = 0.20;

// The pack's difficulty table, as Markdown; a chapter's title heads its levels.
void printTable(const LevelPack& pack, const std::vector<LevelReport>& reports, std::ostream& out) {
  out << "| # | level | par | states | dead ends | safe first swipes | branching | random clears | devices on the shortest solution |\n"
      << "|---:|---|---:|---:|---:|---:|---:|---:|---|\n";
  // Chapter starts are counted from 0 like i, while the printed row number is i + 1.
  for (size_t i = 0; i < reports.size(); ++i) {
    for (const Chapter& c : pack.chapters)
      if (c.first == i) out << "| | **" << c.title << "** | | | | | | | |\n";
    const Difficulty& d = reports[i].difficulty;
    // The row gets its own stream, so its number formatting does not leak into out.
    std::ostringstream row;
    row << "| " << i + 1 << " | " << pack.levels[i].title << " | " << pack.levels[i].par << " | " << d.states << " | "
        << std::fixed << std::setprecision(0) << 100.0 * d.deadShare() << " % | " << d.safeFirstSwipes() << " | "
        << std::setprecision(2) << d.branching << " | " << std::setprecision(0) << 100.0 * d.randomClear << " % | "
        << (reports[i].devices.empty() ? "-" : reports[i].devices) << " |\n";
    out << row.str();
  }
}

}  // namespace

// Returns 2 for wrong arguments, 1 when no level loads or anything at all is found wrong, and 0
// only when every level passes, no twins exist and the pack loaded without errors.
int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string dir;
  bool table = false;
  for (const std::string& a : args) {
    if (a == "--table") {
      table = true;
    } else if (!a.empty() && a[0] != '-' && dir.empty()) {
      dir = a;
    } else {
      err << "usage: tomeli check [DIR] [--table]\n";
      return 2;
    }
  }
  LevelPack pack = loadLevelPack(dir);
  // Load errors do not stop the check: the levels that did load are still examined, and the errors
  // count against the final status.
  for (auto& e : pack.errors) err << e << "\n";
  if (pack.levels.empty()) return 1;

  // Every reachable state is mapped, not only those on the way to the first clear: no level
  // may reach a broken board by any swipes a player could make.
  const size_t n = pack.levels.size();
  // Sized before the threads start and not resized while they run. Each worker writes only the
  // element of the level it took, so the writes need no lock.
  std::vector<LevelReport> reports(n);
  // Largest first, so that no big graph is left for one thread at the end: the longer the
  // par, the larger the graph, and the pack grows harder towards its end.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Equal pars put the later level first: pars 3, 5, 5 give the order 2, 1, 0.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return pack.levels[a].par > pack.levels[b].par || (pack.levels[a].par == pack.levels[b].par && a > b);
  });
  // next hands out positions in order; done counts finished levels and serves only the progress
  // bar.
  std::atomic<size_t> next{0}, done{0};
  std::mutex m;
  // The bar redraws itself with carriage returns, which would litter a redirected log.
  const bool tty = isatty(STDERR_FILENO);
  auto worker = [&] {
    // The atomic increment gives each position to exactly one thread. A thread stops at the first
    // number that is n or more, so next ends above n.
    for (size_t k; (k = next++) < n;) {
      const size_t i = order[k];
      reports[i] = reportLevel(pack.levels[i]);
      ++done;
      if (tty) {
        // The count is read while the lock is held, so the bar cannot step backwards when two
        // threads finish close together.
        std::lock_guard<std::mutex> lock(m);
        err << "\r" << progressBar(done.load(), n) << std::flush;
      }
    }
  };
  // hardware_concurrency may return 0 when the number is unknown, and the outer max turns that
  // into one thread. The upper limit is two.
  unsigned threads = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  // The workers hold references to this function's locals, so they must end before it goes on.
  // Joining also makes all their reports visible here.
  for (auto& t : pool) t.join();
  // Spaces wipe the bar, and the last return puts the cursor back at the start of the line.
  if (tty) err << "\r" << std::string(45, ' ') << "\r";

  int failures = 0;
  double total = 0;
  if (table) {
    printTable(pack, reports, out);
  } else {
    out << std::left << std::setw(6) << "level" << std::setw(28) << "title" << std::right << std::setw(5) << "par"
        << std::setw(9) << "optimum" << std::setw(10) << "states" << std::setw(7) << "dead" << std::setw(6) << "safe"
        << std::setw(7) << "luck" << std::setw(9) << "ms" << "  result\n";
  }
  for (size_t i = 0; i < n; ++i) {
    const LevelDesc& l = pack.levels[i];
    const LevelReport& r = reports[i];
    // Adds up the time of each level, so with two threads the total can exceed the time that
    // really passed.
    total += r.graph.seconds;
    const Difficulty& d = r.difficulty;
    const bool complete = r.graph.outcome == StateGraph::Outcome::complete;
    // This is 0 for a level without a solution too, so d.solvable has to be tested before the
    // number means anything.
    const int optimum = static_cast<int>(d.solution.size());
    // A chapter opens on a level that cannot be lost, and past the first chapter luck alone
    // clears no level often.
    const bool opening = opensChapter(pack, i), unsafeOpening = opening && d.deadEnds > 0;
    // A chapter index above 0 leaves out the first chapter and also levels before any chapter,
    // which give -1.
    const bool lucky = chapterOf(pack, i) > 0 && !opening && d.randomClear > kMostRandomClear;
    std::ostringstream luck;
    luck << std::fixed << std::setprecision(0) << 100.0 * d.randomClear;
    // The first matching fault is the one reported, so the order matters: a broken or incomplete
    // graph comes before the tests that read the measures, and solvable before the comparison with
    // par.
    std::string verdict = !r.graph.broken.empty() ? "broken board " + r.graph.broken
                          : !complete             ? "gave up: " + r.graph.note
                          : !d.solvable           ? std::string("no solution")
                          : optimum != l.par ? "WRONG PAR (optimum " + std::to_string(optimum) + ")"
                          : unsafeOpening    ? "OPENS A CHAPTER WITH " + std::to_string(d.deadEnds) +
                                                " DEAD-END STATE" + (d.deadEnds == 1 ? "" : "S")
                          : lucky ? "RANDOM SWIPES CLEAR IT IN " + luck.str() + " % OF TRIES (at most " +
                                        std::to_string(static_cast<int>(kMostRandomClear * 100)) + " % past the first chapter)"
                                  : "ok " + d.solution;
    // Repeats the conditions of the verdict above. A new kind of failure must be added in both
    // places, or it would be printed without being counted.
    if (!r.graph.broken.empty() || !complete || !d.solvable || optimum != l.par || unsafeOpening || lucky) {
      ++failures;
      // With --table, out carries nothing but the Markdown, so failures go to err.
      if (table) err << l.file << ": " << verdict << "\n";
    }
    if (table) continue;
    // An opening level has a chapter starting exactly at i, so chapterOf cannot return -1 here.
    if (opening) out << "chapter: " << pack.chapters[static_cast<size_t>(chapterOf(pack, i))].title << "\n";
    std::ostringstream dead;
    dead << std::fixed << std::setprecision(0) << 100.0 * d.deadShare() << "%";
    // Titles are cut to 27 characters to keep a gap in the 28-wide column. The level number here
    // counts from 0, unlike the table's.
    out << std::left << std::setw(6) << i << std::setw(28) << l.title.substr(0, 27) << std::right << std::setw(5) << l.par
        << std::setw(9) << (d.solvable ? std::to_string(optimum) : "-") << std::setw(10) << d.states << std::setw(7)
        << dead.str() << std::setw(6) << d.safeFirstSwipes() << std::setw(7) << (luck.str() + "%") << std::setw(9) << static_cast<long>(r.graph.seconds * 1000)
        << "  " << verdict << "\n";
  }
  // No two levels may be the same puzzle turned, mirrored or recoloured.
  std::map<std::string, size_t> forms;
  int twins = 0;
  for (size_t i = 0; i < n; ++i) {
    // emplace keeps the level that came first under a form, so later twins are all reported
    // against it. Three equal levels give two twins.
    auto [it, fresh] = forms.emplace(canonicalForm(pack.levels[i]), i);
    if (fresh) continue;
    ++twins;
    err << pack.levels[i].file << ": the same puzzle as " << pack.levels[it->second].file
        << " (turned, mirrored or recoloured)\n";
  }
  if (!table)
    out << n << " levels, " << failures << " failing, " << twins << " twin" << (twins == 1 ? "" : "s")
        << ", solver time " << std::fixed << std::setprecision(2) << total
        << " s on " << threads << " thread" << (threads > 1 ? "s" : "") << "\n";
  return failures == 0 && twins == 0 && pack.errors.empty() ? 0 : 1;
}

}  // namespace tomeli
