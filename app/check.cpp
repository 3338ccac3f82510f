// tomeli solve and tomeli check.
#include <unistd.h>

#include <atomic>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/cli.h"
#include "play/solver.h"
#include "scenes/pack.h"

namespace tomeli {

namespace {
const char* outcomeName(SolveResult::Outcome o) {
  switch (o) {
    case SolveResult::Outcome::solved: return "solved";
    case SolveResult::Outcome::noSolution: return "no solution";
    case SolveResult::Outcome::gaveUp: return "gave up";
  }
  return "?";
}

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

int solveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file;
  SolveLimits limits;
  for (size_t i = 0; i < args.size(); ++i) {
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
  const double rate = r.seconds > 0 ? static_cast<double>(r.states) / r.seconds : 0;
  if (r.outcome == SolveResult::Outcome::solved)
    out << (r.solution.empty() ? "(no swipe needed)" : r.solution) << "\nlength: " << r.solution.size() << "\n";
  else if (r.outcome == SolveResult::Outcome::noSolution)
    out << "no solution within " << limits.maxSwipes << " swipes\n";
  else
    out << "gave up: " << r.note << "\n";
  out << "states: " << r.states << "\nstates per second: " << std::fixed << std::setprecision(0) << rate
      << "\ntime: " << std::setprecision(3) << r.seconds << " s\n";
  return r.outcome == SolveResult::Outcome::solved ? 0 : 3;
}

int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() > 1 || (!args.empty() && !args[0].empty() && args[0][0] == '-')) {
    err << "usage: tomeli check [DIR]\n";
    return 2;
  }
  const std::string dir = args.empty() ? std::string() : args[0];
  LevelPack pack = loadLevelPack(dir);
  for (auto& e : pack.errors) err << e << "\n";
  if (pack.levels.empty()) return 1;

  const size_t n = pack.levels.size();
  std::vector<SolveResult> results(n);
  std::atomic<size_t> next{0}, done{0};
  std::mutex m;
  const bool tty = isatty(STDERR_FILENO);
  auto progress = [&] {
    if (!tty) return;
    std::lock_guard<std::mutex> lock(m);
    const size_t k = done.load(), width = 30;
    err << "\r[" << std::string(k * width / n, '#') << std::string(width - k * width / n, '.') << "] " << k << "/" << n
        << std::flush;
  };
  auto worker = [&] {
    for (size_t i; (i = next++) < n;) {
      results[i] = solveLevel(pack.levels[i]);
      ++done;
      progress();
    }
  };
  unsigned threads = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  if (tty) err << "\r" << std::string(45, ' ') << "\r";

  int failures = 0;
  double total = 0;
  out << std::left << std::setw(6) << "level" << std::setw(28) << "title" << std::right << std::setw(5) << "par"
      << std::setw(9) << "optimum" << std::setw(10) << "states" << std::setw(9) << "ms" << "  result\n";
  for (size_t i = 0; i < n; ++i) {
    const LevelDesc& l = pack.levels[i];
    const SolveResult& r = results[i];
    total += r.seconds;
    const bool solved = r.outcome == SolveResult::Outcome::solved;
    const int optimum = static_cast<int>(r.solution.size());
    std::string verdict = !solved ? outcomeName(r.outcome) + (r.note.empty() ? "" : ": " + r.note)
                          : optimum != l.par ? "WRONG PAR (optimum " + std::to_string(optimum) + ")"
                                             : "ok " + r.solution;
    if (!solved || optimum != l.par) ++failures;
    out << std::left << std::setw(6) << i << std::setw(28) << l.title.substr(0, 27) << std::right << std::setw(5) << l.par
        << std::setw(9) << (solved ? std::to_string(optimum) : "-") << std::setw(10) << r.states << std::setw(9)
        << static_cast<long>(r.seconds * 1000) << "  " << verdict << "\n";
  }
  out << n << " levels, " << failures << " failing, solver time " << std::fixed << std::setprecision(2) << total
      << " s on " << threads << " thread" << (threads > 1 ? "s" : "") << "\n";
  return failures == 0 && pack.errors.empty() ? 0 : 1;
}

}  // namespace tomeli
