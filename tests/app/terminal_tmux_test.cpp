// `tomeli play` in a real terminal: tmux runs it in a pseudo-terminal, keys go in through
// tmux, and the screen is read back from tmux, as a player would see it. After every way
// out the terminal must be as it was: the same stty settings, the main screen, the cursor
// shown and mouse reports off.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace tomeli {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TmuxPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "tmux is not installed (scripts/deps installs it)";
    std::string pattern = (fs::temp_directory_path() / "tomeli-tmux-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (dir_.empty()) return;
    if (!tmux_.empty()) run(tmux_ + "kill-server 2>/dev/null");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Starts the game in a fresh 80x24 terminal; the shell around it notes the terminal's
  // settings before and after, the game's exit status and its process id.
  void launch(const std::string& env = "env -u COLORTERM") {
    // A server of its own each time: a new one on the old socket could meet the old one
    // still shutting down.
    if (!tmux_.empty()) run(tmux_ + "kill-server 2>/dev/null");
    tmux_ = "env -u TMUX tmux -f /dev/null -S " + dir_ + "/sock" + std::to_string(++launches_) + " ";
    for (const char* f : {"/exit", "/before", "/after", "/pid"}) fs::remove(dir_ + f);
    std::ofstream script(dir_ + "/run.sh");
    // The shell outlives a Ctrl-C sent to the game, as an interactive one would.
    script << "trap true INT\n"
           << "ulimit -c 0\n"
           << "stty -g > " << dir_ << "/before\n"
           << "sh -c 'echo $$ > " << dir_ << "/pid; exec " << env << " " << TOMELI_BINARY << " play --terminal --data "
           << dir_ << "/data'\n"
           << "echo $? > " << dir_ << "/exit.tmp; mv " << dir_ << "/exit.tmp " << dir_ << "/exit\n"
           << "stty -g > " << dir_ << "/after.tmp; mv " << dir_ << "/after.tmp " << dir_ << "/after\n"
           << "exec sleep 600\n";
    script.close();
    run(tmux_ + "new-session -d -x 80 -y 24 -s t 'sh " + dir_ + "/run.sh'");
  }

  std::string screen(bool colours = false) { return run(tmux_ + "capture-pane -p " + (colours ? "-e " : "") + "-t t"); }
  void keys(const std::string& k) { run(tmux_ + "send-keys -t t " + k); }
  std::string pane(const std::string& format) { return run(tmux_ + "display -p -t t '" + format + "'"); }

  bool waitFor(const std::function<bool()>& ok, double seconds = 15) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (ok()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return ok();
  }
  // Waits for a text on the screen; a failure shows the screen.
  void expectScreen(const std::string& text, double seconds = 15) {
    const bool seen = waitFor([&] { return screen().find(text) != std::string::npos; }, seconds);
    EXPECT_TRUE(seen) << "never showed '" << text << "':\n" << screen();
  }
  // The game's exit status, once it has ended; then the terminal is checked.
  int exitStatus() {
    waitFor([&] { return fs::exists(dir_ + "/exit"); });
    const std::string s = slurp(dir_ + "/exit");
    return s.empty() ? -1 : std::stoi(s);
  }
  void expectTerminalRestored() {
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir_ + "/after"); }));
    EXPECT_EQ(slurp(dir_ + "/before"), slurp(dir_ + "/after")) << "stty settings differ";
    EXPECT_EQ(pane("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0\n")
        << "alternate screen, cursor, mouse reports";
  }
  // Tabs until the focus marker stands before `caption`, then presses Enter. Each Tab
  // is seen on the screen before the next, however slow the machine.
  void press(const std::string& caption) {
    const auto focused = [&](const std::string& s) {
      const size_t at = s.find("▶");
      return at != std::string::npos && s.find(caption, at) < s.find("◀", at);
    };
    for (int i = 0; i < 12; ++i) {
      const std::string before = screen();
      keys("Tab");
      waitFor([&] { return screen() != before; }, 5);
      if (focused(screen())) {
        keys("Enter");
        return;
      }
    }
    ADD_FAILURE() << "could not tab to '" << caption << "':\n" << screen();
  }

  std::string dir_, tmux_;
  int launches_ = 0;
};

TEST_F(TmuxPlay, ChooserOnFirstStartThenTheFirstLevelByItsParSolutionThenQ) {
  launch();
  expectScreen("Choose your language");
  expectScreen("English");
  press("OK");
  expectScreen("Swipe to slide every block");
  // At 80 x 24 the board is drawn twice the size: four characters and two rows a cell.
  expectScreen("▓▓▓▓████        ▓▓▓▓");  // the block, left of the floor it will cross
  keys("Right");
  expectScreen("▓▓▓▓        ████▓▓▓▓");
  keys("Up");
  expectScreen("<>");  // charged on its target
  expectScreen("Level 2/");
  expectScreen("Stepping stone");
  EXPECT_EQ(screen().find("Swipe to slide every block"), std::string::npos);
  keys("q");
  EXPECT_EQ(exitStatus(), 0);
  expectTerminalRestored();
  EXPECT_TRUE(fs::exists(dir_ + "/data/pavroth_tomeli.dat"));
}

TEST_F(TmuxPlay, SettingsTogglesShowTheirStateAndQuitSavesThem) {
  launch();
  expectScreen("Choose your language");
  press("OK");
  expectScreen("Swipe to slide every block");
  press("≡");
  expectScreen("[x] Sound");
  expectScreen("[ ] Vibration");
  press("Sound");
  expectScreen("[ ] Sound");
  keys("q");
  EXPECT_EQ(exitStatus(), 0);
  expectTerminalRestored();

  // The quit saved the setting: the next start shows it off, and no chooser.
  launch();
  expectScreen("Swipe to slide every block");
  EXPECT_EQ(screen().find("Choose your language"), std::string::npos);
  press("≡");
  expectScreen("[ ] Sound");
  expectScreen("[x] Music");
  // Esc with nothing registered is the back key that quits, saving too.
  keys("Escape");
  EXPECT_EQ(exitStatus(), 0);
  expectTerminalRestored();
}

TEST_F(TmuxPlay, CtrlCRestoresTheTerminal) {
  launch();
  expectScreen("Choose your language");
  EXPECT_EQ(pane("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "1 0 1\n");
  keys("C-c");
  EXPECT_EQ(exitStatus(), 130);
  expectTerminalRestored();
}

TEST_F(TmuxPlay, SignalsFromOutsideRestoreTheTerminal) {
  // A request to end, and a crash: the crash still ends the process as the signal does.
  const struct {
    const char* signal;
    int status;
  } cases[] = {{"TERM", 143}, {"SEGV", 139}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    launch();
    expectScreen("Choose your language");
    const std::string pid = slurp(dir_ + "/pid");
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(std::system(("kill -" + std::string(c.signal) + " " + pid).c_str()), 0);
    EXPECT_EQ(exitStatus(), c.status);
    expectTerminalRestored();
  }
}

TEST_F(TmuxPlay, ColoursFollowColortermAndTheScreenFollowsTheSize) {
  launch("env COLORTERM=truecolor");
  expectScreen("Choose your language");
  EXPECT_NE(screen(true).find("38;2;"), std::string::npos) << "24-bit colour";
  keys("q");
  exitStatus();

  launch();
  expectScreen("Choose your language");
  press("OK");
  expectScreen("Swipe to slide every block");
  const std::string palette = screen(true);
  EXPECT_NE(palette.find("38;5;"), std::string::npos) << "256-colour fallback";
  EXPECT_EQ(palette.find("38;2;"), std::string::npos);

  run(tmux_ + "resize-window -t t -x 30 -y 10");
  expectScreen("too small");
  run(tmux_ + "resize-window -t t -x 80 -y 24");
  expectScreen("▓▓▓▓████        ▓▓▓▓");
  keys("q");
  EXPECT_EQ(exitStatus(), 0);
}

}  // namespace
}  // namespace tomeli
