/*
 * Runs the whole game in a terminal. playInTerminal checks the arguments, the terminal and the
 * data folder, saves the terminal's settings, installs the signal handlers and hands over to
 * runLoop. A pass of that loop reads input, steps the frames FramePacer says are due, writes what
 * changed on screen and sleeps in ppoll. Stop, resize and resume signals set a flag and write a
 * byte to a pipe that ends the sleep, so the loop does the real work. gSaved and gActive let
 * restoreTerminal give the terminal back from a handler, an exit or the normal path.
 */
#include "app/terminal/terminal_frontend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "app/game_run.h"
#include "app/data_folder.h"
#include "app/terminal/game_driver.h"
#include "play/daily.h"
#include "progress/save_file.h"
#include "scenes/pack.h"

namespace tomeli::term {

// ---- pacing ----

int FramePacer::due(Clock::time_point now, bool busy) {
  // Going idle forgets the deadline, so the next busy call starts from its own time and steps a
  // frame at once.
  if (!busy) {
    running_ = false;
    return 0;
  }
  if (!running_) {
    running_ = true;
    next_ = now;
  }
  if (now - next_ > kMaxLag) next_ = now;
  if (now < next_) return 0;
  // One frame for the deadline itself and one for each whole frame length past it. 40 ms late
  // gives 1 + 2 = 3; 90 ms late gives 6, cut to 4, and the other 2 stay due for the next call,
  // since stepped() moves the deadline one frame at a time.
  const auto behind = (now - next_) / kFrame;
  return static_cast<int>(std::min<long long>(1 + behind, kMaxFramesAtOnce));
}

std::chrono::nanoseconds FramePacer::sleep(Clock::time_point now, bool busy) const {
  // A negative time makes runLoop pass ppoll no timeout. Zero, when the deadline has passed or
  // work has just begun, brings the loop straight round to due().
  if (!busy) return std::chrono::nanoseconds(-1);
  if (!running_ || next_ <= now) return std::chrono::nanoseconds(0);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(next_ - now);
}

namespace {

// ---- the terminal, and giving it back from anywhere, signal handlers included ----

// Alternate screen, no cursor, no line wrap, button-event mouse tracking in SGR form.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1000h\x1b[?1002h\x1b[?1006h";
// Undoes kEnter in reverse order, resetting colours on the way; a mode added to one string needs
// its opposite in the other.
constexpr char kLeave[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

struct termios gSaved;
volatile sig_atomic_t gActive = 0;
volatile sig_atomic_t gStop = 0;     // SIGINT, SIGTERM or SIGHUP received
volatile sig_atomic_t gResized = 0;  // SIGWINCH
volatile sig_atomic_t gResumed = 0;  // SIGCONT after a stop
int gWake[2] = {-1, -1};             // signal handlers wake the loop through this pipe

void writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing more to do
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void restoreTerminal() {
  if (!gActive) return;
  // Cleared first, so a signal that arrives during the write does not send the sequence a second
  // time.
  gActive = 0;
  writeAll(STDOUT_FILENO, kLeave, sizeof kLeave - 1);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSaved);
}

bool enterTerminal() {
  struct termios raw = gSaved;
  raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INPCK | ISTRIP | IXON));
  raw.c_cflag |= CS8;
  // Signals stay on: Ctrl-C, Ctrl-Z and Ctrl-\ reach their handlers below.
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN));
  // With both at 0, read() returns at once even when nothing has arrived, so the input loop cannot
  // block.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;
  gActive = 1;
  writeAll(STDOUT_FILENO, kEnter, sizeof kEnter - 1);
  return true;
}

void wake() {
  // A handler can run between a failed call and its errno check, so errno is put back. A full pipe
  // may refuse the byte: those already in it end the sleep.
  const int saved = errno;
  if (gWake[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] ssize_t r = ::write(gWake[1], &c, 1);
  }
  errno = saved;
}

void onStop(int sig) {
  // A second signal while the first is handled: leave at once.
  if (gStop) {
    restoreTerminal();
    ::_exit(128 + sig);
  }
  // The number is kept for the exit status: SIGINT, 2, makes runLoop return 130.
  gStop = sig;
  wake();
}

void onResize(int) {
  gResized = 1;
  wake();
}

void onCrash(int sig) {
  restoreTerminal();
  // The handler was reset to the default: this ends the process as the signal would have.
  ::raise(sig);
}

void setHandler(int sig, void (*fn)(int), int flags);

void onSuspend(int) {
  const int saved = errno;
  restoreTerminal();
  // To really stop, the process needs the default action back and the signal unblocked, as it is
  // blocked while its own handler runs. raise() returns once the process is continued.
  setHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);
  // Continued: the loop takes the terminal again.
  setHandler(SIGTSTP, onSuspend, 0);
  gResumed = 1;
  wake();
  errno = saved;
}

void setHandler(int sig, void (*fn)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

// Must list each signal installHandlers sets, since only these are saved and put back; gPrevious
// runs parallel to it.
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGWINCH, SIGTSTP, SIGSEGV, SIGBUS,
                            SIGFPE,  SIGILL,  SIGABRT, SIGQUIT,  SIGTRAP, SIGSYS};
struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];

void installHandlers() {
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) ::sigaction(kSignals[i], nullptr, &gPrevious[i]);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) setHandler(sig, onStop, 0);
  setHandler(SIGWINCH, onResize, SA_RESTART);
  setHandler(SIGTSTP, onSuspend, 0);
  // SA_RESETHAND restores the default action and SA_NODEFER leaves the signal unblocked, so the
  // raise() in onCrash takes effect right there.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS})
    setHandler(sig, onCrash, SA_RESETHAND | SA_NODEFER);
}

// The handlers the process had before, for whatever runs after the game.
void removeHandlers() {
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
}

void terminalSize(int& cols, int& rows) {
  struct winsize ws;
  std::memset(&ws, 0, sizeof ws);
  cols = rows = 0;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  if (cols <= 0 || rows <= 0) cols = 80, rows = 24;
  cols = std::min(cols, 1000);
  rows = std::min(rows, 1000);
}

// ---- the loop ----

constexpr auto kEscapeWait = std::chrono::milliseconds(25);

// Returns the exit status: 0 for a quit, 128 plus the number after a stop signal, and 129, as for
// SIGHUP, when the terminal is gone.
int runLoop(GameDriver& game, Screen& screen) {
  using Clock = FramePacer::Clock;
  KeyDecoder keys;
  FramePacer pacer;
  Clock::time_point escapeSince{};
  bool dirty = true;
  int cols = 0, rows = 0;
  terminalSize(cols, rows);
  screen.resize(cols, rows);

  for (;;) {
    if (gStop) return 128 + gStop;
    if (gResumed) {
      gResumed = 0;
      enterTerminal();
      screen.invalidate();
      gResized = 1;
    }
    if (gResized) {
      gResized = 0;
      terminalSize(cols, rows);
      screen.resize(cols, rows);
      screen.invalidate();
      dirty = true;
    }

    // Input: whatever has arrived.
    char buf[512];
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return 129;  // the terminal went away
      if (n <= 0) break;
      for (const InputEvent& e : keys.feed(std::string_view(buf, static_cast<size_t>(n)))) {
        if (e.kind == InputEvent::Kind::redraw) screen.invalidate();
        game.handle(e);
      }
      dirty = true;
      if (static_cast<size_t>(n) < sizeof buf) break;
    }
    const auto now = Clock::now();
    // An Esc byte may be a key of its own or the start of a sequence. The first pass that finds
    // the decoder waiting notes the time; after 25 ms the byte is flushed as a key. An empty
    // escapeSince means no wait is being timed.
    if (!keys.waiting()) {
      escapeSince = {};
    } else if (escapeSince == Clock::time_point{}) {
      escapeSince = now;
    } else if (now - escapeSince >= kEscapeWait) {
      for (const InputEvent& e : keys.flushEscape()) game.handle(e);
      escapeSince = {};
      dirty = true;
    }
    if (game.quitting()) return 0;

    // Frames: as many as are due, each at the fixed step.
    const int frames = pacer.due(now, game.busy());
    for (int i = 0; i < frames; ++i) {
      game.step();
      pacer.stepped();
      dirty = true;
      if (game.quitting()) return 0;
      if (!game.busy()) break;
    }

    if (dirty) {
      game.draw(screen.next());
      const std::string bytes = screen.present();
      writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
      dirty = false;
    }

    // Sleep until the next frame, the end of an Esc wait, a key or a signal.
    auto wait = pacer.sleep(Clock::now(), game.busy());
    // An idle game would sleep without end and leave the Esc unsettled, so the sleep is capped.
    if (keys.waiting()) {
      const auto esc = std::chrono::duration_cast<std::chrono::nanoseconds>(kEscapeWait);
      wait = wait.count() < 0 ? esc : std::min(wait, esc);
    }
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(wait.count() / 1000000000);
    ts.tv_nsec = static_cast<long>(wait.count() % 1000000000);
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gWake[0], POLLIN, 0}};
    const int r = ::ppoll(fds, 2, wait.count() < 0 ? nullptr : &ts, nullptr);
    if (r > 0 && (fds[1].revents & POLLIN)) {
      // Emptied, or the next ppoll would return at once.
      char drain[64];
      while (::read(gWake[0], drain, sizeof drain) > 0) {
      }
    }
    if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) return 129;
  }
}

const char* kPlayUsage = "usage: tomeli play --terminal [--data DIR] [--levels DIR]\n";

}  // namespace

// Returns 2 for bad arguments and 1 when the game cannot start or throws; otherwise runLoop's
// status, with the unsaved-progress status in place of a 0.
int playInTerminal(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err) {
  std::string dataDir, levelsDir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data" && i + 1 < args.size()) {
      dataDir = args[++i];
    } else if (args[i] == "--levels" && i + 1 < args.size()) {
      levelsDir = args[++i];
    } else {
      err << "tomeli play: unexpected argument '" << args[i] << "'\n" << kPlayUsage;
      return 2;
    }
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    err << "tomeli play: needs a terminal on its input and output (for a headless run, see tomeli run-script)\n";
    return 1;
  }
  LevelPack pack = loadLevelPack(levelsDir);
  for (const std::string& e : pack.errors) err << e << "\n";
  if (!pack.errors.empty() || pack.levels.empty()) {
    if (pack.errors.empty()) err << "tomeli play: no levels to play\n";
    return 1;
  }
  dataDir = dataFolderFor(dataDir);
  if (dataDir.empty()) {
    err << "tomeli: no folder for the save file (set TOMELI_DATA_DIR or use --data)\n";
    return 1;
  }
  if (::tcgetattr(STDIN_FILENO, &gSaved) != 0) {
    err << "tomeli play: cannot read the terminal's settings: " << std::strerror(errno) << "\n";
    return 1;
  }
  if (::pipe(gWake) != 0) {
    err << "tomeli play: " << std::strerror(errno) << "\n";
    return 1;
  }
  // Non-blocking at both ends: a handler must not hang on a full pipe, and the loop that drains it
  // must come to an end.
  for (int fd : gWake) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  GameSetup setup;
  setup.levels = std::move(pack.levels);
  setup.chapters = std::move(pack.chapters);
  setup.daily = std::make_shared<DailyGame>(dataDir, today(), true);
  GameDriver game(std::move(setup), dataDir);
  // The status line hears each event as it comes; none is kept.
  game.world().recorder().keepAtMost(0);
  Screen screen(colorModeFrom(std::getenv("COLORTERM"), std::getenv("TERM")));

  // Installed before the terminal changes, so a signal in between finds its handler. The atexit
  // call covers an exit() made elsewhere.
  installHandlers();
  std::atexit(restoreTerminal);
  int code = 1;
  if (!enterTerminal()) {
    err << "tomeli play: cannot set up the terminal: " << std::strerror(errno) << "\n";
  } else {
    try {
      code = runLoop(game, screen);
    } catch (const std::exception& e) {
      // Done first, so the message lands on the normal screen and does not vanish with the
      // alternate one.
      restoreTerminal();
      err << "tomeli play: " << e.what() << "\n";
      code = 1;
    }
  }
  // Saves, as the quit notification does, whichever way the game ends.
  game.finish();
  // The handlers stay until the terminal is back, and the pipe closes only once they are gone,
  // since wake() writes to it.
  restoreTerminal();
  removeHandlers();
  for (int& fd : gWake) {
    ::close(fd);
    fd = -1;
  }
  const int unsaved = unsavedProgressStatus(err);
  return code != 0 ? code : unsaved;
}

}  // namespace tomeli::term
