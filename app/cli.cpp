/*
 * Picks a subcommand from the first argument, hands it the rest and returns its exit status. Help
 * requests are answered before any command looks at its own arguments. The commands held here are
 * play-script, which plays one level file frame by frame without a display while a watcher notes
 * when each stage of the clear happens, and play, which checks its flags and then hands over to
 * the window or the terminal. Results go to out and complaints to err; wrong usage is status 2.
 */
#include "app/cli.h"

#include <cstdio>
#include <filesystem>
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

// 1,048,576 bytes, the limit handed to readTextFile, so that a wrong path to some huge file is not
// taken for a level.
constexpr size_t kMaxLevelFileBytes = 1 << 20;

// Printed in full for help, for no command and for an unknown one. The one-line usages of the
// commands are separate strings, so a changed flag has to be changed in both.
const char* kUsage =
    "usage: tomeli <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  play-script FILE --swipes SWIPES   play a level file headless; SWIPES is a string of\n"
    "                                     R, L, U, D (right, left, up, down)\n"
    "  play [--terminal] [--data DIR]     play the game: in a window when there is a display\n"
    "       [--levels DIR] [--size WxH]   (mouse or touch swipes, arrows, Esc is back), else\n"
    "       [--software]                  in this terminal (arrows or WASD swipe, Tab and\n"
    "                                     Enter press buttons, Esc is back, q quits)\n"
    "  screenshot -o FILE.png [--level N] [--swipes S] [--tap NAME] [--wait S] ...\n"
    "                                     render a moment of the game headless to a PNG\n"
    "  run-script SCRIPT [--data DIR] [--levels DIR]\n"
    "                                     run the whole game headless from the intro with a\n"
    "                                     script (wait S, swipe RUL, tap NAME, key back,\n"
    "                                     settle, pause, resume, quit) and print what it does\n"
    "  solve FILE [--max-swipes N]        the shortest clearing swipes of a level, by a\n"
    "                                     breadth-first search on the real game, and how hard\n"
    "                                     it is (states, dead ends, losing first swipes, how\n"
    "                                     often random swipes clear it)\n"
    "  check [DIR] [--table]              parse, build and map every level of the pack (or\n"
    "                                     of DIR), compare each par with the optimum, refuse\n"
    "                                     twins and keep the chapters' rules; --table prints\n"
    "                                     the pack's difficulty table\n"
    "  generate --out DIR [--pieces MIX] [--size CxR] [--colours N] [--blocks N]\n"
    "           [--par MIN-MAX] [--seed N] [--count N]\n"
    "                                     write fresh levels, each proved on the real game\n"
    "  daily [--date YYYY-MM-DD] [--out FILE]\n"
    "                                     the day's puzzle, the same for every player\n"
    "  help                               this text; every command also takes --help\n";

// Always three decimals, so 1.5 becomes "1.500 s" and times can be compared between runs as text.
std::string seconds(double t) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(3) << t << " s";
  return s.str();
}

// What a level clear looks like from outside, frame by frame.
struct ClearWatch {
  // Times on the game's clock; -1 means not seen yet. Each is set once, at the first frame that
  // shows the stage, and kept from then on.
  double charged = -1, cleared = -1, celebrated = -1, clearSound = -1, faded = -1, nextLevel = -1;
};

}  // namespace

// An empty result means the reason has already been written to err, so callers just return 1.
std::optional<LevelDesc> loadLevelFile(const std::string& path, std::ostream& err) {
  std::error_code ec;
  // The error_code form does not throw. A path that does not exist is simply not a directory, and
  // goes on to the read below, which supplies the message.
  if (std::filesystem::is_directory(path, ec)) {
    err << path << ": a folder, not a level file (tomeli check " << path << " checks the levels of a folder)\n";
    return std::nullopt;
  }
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

// Returns 0 when the level is cleared, 1 when it does not load, 2 for wrong arguments and 3 when
// the swipes do not clear it.
int playScript(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file, swipes;
  // Tells an empty swipe string from a missing option: --swipes "" is valid and shows the level
  // left alone.
  bool haveSwipes = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--swipes" && i + 1 < args.size()) {
      swipes = args[++i];
      haveSwipes = true;
    } else if (args[i].rfind("--swipes=", 0) == 0) {
      // 9 is the length of "--swipes=".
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
  // All letters are checked before the file is opened, so "RUX" is refused at the X with nothing
  // played.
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
  out << "level: " << level->title << " (" << file << "), par " << level->par << "\n" << boardText(s.world(), *level)
      << boardLegend(*level);

  ClearWatch w;
  // The place reached in the event log, so that each call of watch looks only at events added
  // since the last.
  size_t soundsSeen = 0;
  // The manager of the level that was won. It is compared with the current one to tell when the
  // game has moved on.
  GameManager* clearedGame = nullptr;
  // Must run after every step and swipe: most stages are dated by the frame in which they are
  // first noticed. The two sounds carry the time from their own event instead.
  auto watch = [&] {
    const double t = s.world().time();
    auto& ev = s.world().recorder().events();
    for (; soundsSeen < ev.size(); ++soundsSeen) {
      if (ev[soundsSeen].kind != "sound") continue;
      // rfind with position 0 matches only at the start, so this is a prefix test on the sound's
      // name.
      if (w.charged < 0 && ev[soundsSeen].detail.rfind("glow ", 0) == 0) w.charged = ev[soundsSeen].time;
      if (w.clearSound < 0 && ev[soundsSeen].detail.rfind("levelClear ", 0) == 0) w.clearSound = ev[soundsSeen].time;
    }
    GameManager* g = s.game();
    if (w.cleared < 0 && g && g->win) {
      w.cleared = t;
      clearedGame = g;
    }
    // The celebration counts as begun once no Movement has a Celibrate call still waiting. It can
    // be noted in the same frame as the win if none was pending.
    if (w.cleared >= 0 && w.celebrated < 0 && clearedGame == g && g) {
      bool pending = false;
      for (Movement* m : s.world().findAll<Movement>()) pending = pending || m->isInvoking("Celibrate");
      if (!pending) w.celebrated = t;
    }
    if (w.cleared >= 0 && w.faded < 0 && g == clearedGame && g && g->fadeIn && g->fadeIn->activeSelf()) w.faded = t;
    // A different manager, or none at all, means the cleared level has been left.
    if (w.cleared >= 0 && w.nextLevel < 0 && g != clearedGame) w.nextLevel = t;
  };

  int n = 0, clearedAfter = 0;
  for (Directions d : moves) {
    ++n;
    // Later swipes are reported but not played, so they cannot reach the next level. They still
    // count in n.
    if (s.won()) {
      out << "swipe " << n << ": " << swipeChar(d) << " ignored: the level is already cleared\n";
      continue;
    }
    const double began = s.world().time();
    s.swipe(d);
    watch();
    Controls* c = s.controls();
    // Read straight after the swipe, before further frames can change the count. With three
    // blocks, cantMove = 3 is a blocked swipe and 2 means that something moved.
    bool blocked = c && c->cantMove == c->blockCount();
    // Rest needs both the controls and the world to be quiet. A win ends the wait at once, because
    // the clear is followed to its end after the loop.
    while (!s.won() && !(s.controls() && s.controls()->atRest() && s.world().idle())) {
      s.step();
      watch();
      // Gives up on a board that never settles after 60 seconds of game time, so the command
      // always ends.
      if (s.world().time() - began > 60) break;
    }
    out << "swipe " << n << ": " << swipeChar(d) << " at " << seconds(began) << (blocked ? ", blocked" : ", moved")
        << ", at rest " << seconds(s.world().time()) << "\n"
        << boardText(s.world(), *level);
    if (s.won() && clearedAfter == 0) clearedAfter = n;
  }
  // Let the clear run its course to the next level (or give charges time to land).
  const double until = s.world().time() + (s.won() ? 4.0 : 0.5);
  // The next level appearing ends the wait early. Without a win, nextLevel stays at -1 and the
  // whole half second is played.
  while (s.world().time() < until && w.nextLevel < 0) {
    s.step();
    watch();
  }
  if (w.cleared < 0) {
    out << "not cleared after " << moves.size() << " swipes\n";
    return 3;
  }
  // The swipe that cleared it: the stay check may clear the level after the last one.
  if (clearedAfter == 0) clearedAfter = n;
  out << "cleared at " << seconds(w.cleared) << " after " << clearedAfter << (clearedAfter == 1 ? " swipe\n" : " swipes\n");
  // Prints a stage with its distance from the clear. A charge at 2.000 with the clear at 2.500
  // shows "(clear -0.500)"; later stages get an explicit plus sign, and a stage not seen prints
  // "-".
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

namespace {

const char* kPlayScriptUsage = "usage: tomeli play-script FILE --swipes SWIPES\n";
const char* kPlayUsage = "usage: tomeli play [--terminal] [--data DIR] [--levels DIR] [--size WxH] [--software]\n";
const char* kRunScriptUsage = "usage: tomeli run-script SCRIPT [--data DIR] [--levels DIR]\n";
const char* kSolveUsage = "usage: tomeli solve FILE [--max-swipes N]\n";
const char* kCheckUsage = "usage: tomeli check [DIR] [--table]\n";

// Returns null for an unknown word, which then falls through to the unknown command message. A new
// command needs a line here for its --help to work.
const char* usageOf(const std::string& command) {
  if (command == "play-script") return kPlayScriptUsage;
  if (command == "play") return kPlayUsage;
  if (command == "run-script") return kRunScriptUsage;
  if (command == "solve") return kSolveUsage;
  if (command == "check") return kCheckUsage;
  if (command == "generate") return kGenerateUsage;
  if (command == "daily") return kDailyUsage;
  if (command == "screenshot") return window::kScreenshotUsage;
  return nullptr;
}

// Every flag of play is checked before a front-end is chosen: a wrong one is refused the same
// with a display as without. --size and --software shape the window; the terminal has its own
// size and passes them by.
int play(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Each front-end gets only the flags it understands, so the arguments are sorted into two lists
  // on the way.
  std::vector<std::string> windowArgs, terminalArgs;
  bool terminal = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--terminal") {
      terminal = true;
    } else if (a == "--software") {
      windowArgs.push_back(a);
    } else if (a == "--data" || a == "--levels" || a == "--size") {
      if (i + 1 >= args.size()) {
        err << "tomeli play: '" << a << "' needs a value\n" << kPlayUsage;
        return 2;
      }
      // w and h serve only to test the size; the text itself is passed on to the window.
      int w = 0, h = 0;
      if (a == "--size" && !window::parseSize(args[i + 1], w, h)) {
        err << "tomeli play: --size takes WIDTHxHEIGHT, 100 to 8192 each (540x960), not '" << args[i + 1] << "'\n";
        return 2;
      }
      windowArgs.insert(windowArgs.end(), {a, args[i + 1]});
      if (a != "--size") terminalArgs.insert(terminalArgs.end(), {a, args[i + 1]});
      ++i;
    } else {
      err << "tomeli play: unexpected argument '" << a << "'\n" << kPlayUsage;
      return 2;
    }
  }
  // The window when there is a display; the terminal on request, or when there is none.
  std::string why;
  // With --terminal the display is not even probed. When the probe fails, why holds the reason
  // printed below.
  if (!terminal && window::windowDisplayAvailable(why)) return window::playWindow(windowArgs, out, err);
  if (!terminal) err << "tomeli: no display for a window (" << why << "); playing in the terminal\n";
  return term::playInTerminal(terminalArgs, out, err);
}

}  // namespace

// The arguments start with the command itself, without the program's name.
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
  // Every command takes --help.
  if (const char* usage = usageOf(cmd))
    for (const std::string& a : rest)
      if (a == "--help" || a == "-h") {
        // Found anywhere among the arguments, so "solve FILE --help" prints the usage without
        // opening the file.
        out << usage;
        return 0;
      }
  if (cmd == "play-script") return playScript(rest, out, err);
  if (cmd == "run-script") return runScript(rest, out, err);
  if (cmd == "solve") return solveCommand(rest, out, err);
  if (cmd == "check") return checkCommand(rest, out, err);
  if (cmd == "generate") return generateCommand(rest, out, err);
  if (cmd == "daily") return dailyCommand(rest, out, err);
  if (cmd == "play") return play(rest, out, err);
  if (cmd == "screenshot") return window::screenshotCommand(rest, out, err);
  err << "tomeli: unknown command '" << cmd << "'\n" << kUsage;
  return 2;
}

}  // namespace tomeli
