#include "app/cli.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/game_run.h"
#include "play/session.h"
#include "app/terminal/terminal_frontend.h"
#include "app/window/screenshot.h"
#include "app/window/window_game.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "scenes/board_text.h"
#include "scenes/pack.h"

namespace tomeli {

namespace {

constexpr size_t kMaxLevelFileBytes = 1 << 20;

const char* kUsage =
    "usage: tomeli <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  play-script FILE --swipes SWIPES   play a level file headless; SWIPES is a string of\n"
    "                                     R, L, U, D (right, left, up, down)\n"
    "  play [--data DIR] [--levels DIR]   play the game: in a window when there is a display\n"
    "       [--size WxH] [--terminal]     (mouse or touch swipes, arrows, Esc is back), else\n"
    "                                     in this terminal (arrows or WASD swipe, Tab and\n"
    "                                     Enter press buttons, Esc is back, q quits)\n"
    "  screenshot -o FILE.png [--level N] [--swipes S] [--tap NAME] [--wait S] ...\n"
    "                                     render a moment of the game headless to a PNG\n"
    "  run-script SCRIPT [--data DIR] [--levels DIR]\n"
    "                                     run the whole game headless from the intro with a\n"
    "                                     script (wait S, swipe RUL, tap NAME, key back,\n"
    "                                     settle, pause, resume, quit) and print what it does\n"
    "  solve FILE [--max-swipes N]        the shortest clearing swipes of a level, by a\n"
    "                                     breadth-first search on the real game, and how hard\n"
    "                                     it is (states, dead ends, losing first swipes)\n"
    "  check [DIR] [--table]              parse, build and map every level of the pack (or\n"
    "                                     of DIR), compare each par with the optimum, refuse\n"
    "                                     twins; --table prints the pack's difficulty table\n"
    "  generate --out DIR [--pieces MIX] [--size CxR] [--colours N] [--blocks N]\n"
    "           [--par MIN-MAX] [--seed N] [--count N]\n"
    "                                     write fresh levels, each proved on the real game\n"
    "  daily [--date YYYY-MM-DD] [--out FILE]\n"
    "                                     the day's puzzle, the same for every player\n"
    "  help                               this text\n";

std::string seconds(double t) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(3) << t << " s";
  return s.str();
}

// What a level clear looks like from outside, frame by frame.
struct ClearWatch {
  double charged = -1, cleared = -1, celebrated = -1, clearSound = -1, faded = -1, nextLevel = -1;
};

}  // namespace

std::optional<LevelDesc> loadLevelFile(const std::string& path, std::ostream& err) {
  std::string error;
  auto text = readTextFile(path, kMaxLevelFileBytes, error);
  if (!text) {
    err << error << "\n";
    return std::nullopt;
  }
  ParseResult r = parseLevel(*text, path);
  for (const LevelError& e : r.errors) err << e.text() << "\n";
  return r.level;
}

int playScript(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file, swipes;
  bool haveSwipes = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--swipes" && i + 1 < args.size()) {
      swipes = args[++i];
      haveSwipes = true;
    } else if (args[i].rfind("--swipes=", 0) == 0) {
      swipes = args[i].substr(9);
      haveSwipes = true;
    } else if (!args[i].empty() && args[i][0] != '-' && file.empty()) {
      file = args[i];
    } else {
      err << "tomeli play-script: unexpected argument '" << args[i] << "'\n" << kUsage;
      return 2;
    }
  }
  if (file.empty() || !haveSwipes) {
    err << "tomeli play-script: needs a level file and --swipes\n" << kUsage;
    return 2;
  }
  std::vector<Directions> moves;
  for (char c : swipes) {
    Directions d;
    if (!swipeFromChar(c, d)) {
      err << "tomeli play-script: '" << c << "' is not a swipe (use R, L, U, D)\n";
      return 2;
    }
    moves.push_back(d);
  }
  auto level = loadLevelFile(file, err);
  if (!level) return 1;

  Session s({*level});
  s.step();  // the level starts
  out << "level: " << level->title << " (" << file << "), par " << level->par << "\n" << boardText(s.world(), *level);

  ClearWatch w;
  size_t soundsSeen = 0;
  GameManager* clearedGame = nullptr;
  auto watch = [&] {
    const double t = s.world().time();
    auto& ev = s.world().recorder().events();
    for (; soundsSeen < ev.size(); ++soundsSeen) {
      if (ev[soundsSeen].kind != "sound") continue;
      if (w.charged < 0 && ev[soundsSeen].detail.rfind("glow ", 0) == 0) w.charged = ev[soundsSeen].time;
      if (w.clearSound < 0 && ev[soundsSeen].detail.rfind("levelClear ", 0) == 0) w.clearSound = ev[soundsSeen].time;
    }
    GameManager* g = s.game();
    if (w.cleared < 0 && g && g->win) {
      w.cleared = t;
      clearedGame = g;
    }
    if (w.cleared >= 0 && w.celebrated < 0 && clearedGame == g && g) {
      bool pending = false;
      for (Movement* m : s.world().findAll<Movement>()) pending = pending || m->isInvoking("Celibrate");
      if (!pending) w.celebrated = t;
    }
    if (w.cleared >= 0 && w.faded < 0 && g == clearedGame && g && g->fadeIn && g->fadeIn->activeSelf()) w.faded = t;
    if (w.cleared >= 0 && w.nextLevel < 0 && g != clearedGame) w.nextLevel = t;
  };

  int n = 0;
  for (Directions d : moves) {
    ++n;
    if (s.won()) {
      out << "swipe " << n << ": " << swipeChar(d) << " ignored: the level is already cleared\n";
      continue;
    }
    const double began = s.world().time();
    s.swipe(d);
    watch();
    Controls* c = s.controls();
    bool blocked = c && c->cantMove == c->blockCount();
    while (!s.won() && !(s.controls() && s.controls()->atRest() && s.world().idle())) {
      s.step();
      watch();
      if (s.world().time() - began > 60) break;
    }
    out << "swipe " << n << ": " << swipeChar(d) << " at " << seconds(began) << (blocked ? ", blocked" : ", moved")
        << ", at rest " << seconds(s.world().time()) << "\n"
        << boardText(s.world(), *level);
  }
  // Let the clear run its course to the next level (or give charges time to land).
  const double until = s.world().time() + (s.won() ? 4.0 : 0.5);
  while (s.world().time() < until && w.nextLevel < 0) {
    s.step();
    watch();
  }
  if (w.cleared < 0) {
    out << "not cleared after " << moves.size() << " swipes\n";
    return 3;
  }
  out << "cleared at " << seconds(w.cleared) << " after " << n << " swipes\n";
  auto line = [&](const char* what, double t) {
    out << "  " << std::left << std::setw(12) << what;
    if (t < 0)
      out << "-\n";
    else
      out << seconds(t) << "  (clear " << (t >= w.cleared ? "+" : "") << std::fixed << std::setprecision(3)
          << t - w.cleared << ")\n";
  };
  line("charge", w.charged);
  line("clear", w.cleared);
  line("celebrate", w.celebrated);
  line("clear sound", w.clearSound);
  line("fade", w.faded);
  line("next level", w.nextLevel);
  return 0;
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  const std::string& cmd = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (cmd == "help" || cmd == "--help" || cmd == "-h") {
    out << kUsage;
    return 0;
  }
  if (cmd == "play-script") return playScript(rest, out, err);
  if (cmd == "run-script") return runScript(rest, out, err);
  if (cmd == "solve") return solveCommand(rest, out, err);
  if (cmd == "check") return checkCommand(rest, out, err);
  if (cmd == "generate") return generateCommand(rest, out, err);
  if (cmd == "daily") return dailyCommand(rest, out, err);
  if (cmd == "play") {
    // The window when there is a display; the terminal on request, or when there is none.
    std::vector<std::string> playArgs;
    bool terminal = false;
    for (const std::string& a : rest)
      if (a == "--terminal")
        terminal = true;
      else
        playArgs.push_back(a);
    std::string why;
    if (!terminal && window::windowDisplayAvailable(why)) return window::playWindow(playArgs, out, err);
    if (!terminal) err << "tomeli: no display for a window (" << why << "); playing in the terminal\n";
    return term::playInTerminal(playArgs, out, err);
  }
  if (cmd == "screenshot") return window::screenshotCommand(rest, out, err);
  err << "tomeli: unknown command '" << cmd << "'\n" << kUsage;
  return 2;
}

}  // namespace tomeli
