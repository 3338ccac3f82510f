// The command-line tool's arguments: each bad one refused with a message that says what is
// allowed, every command's --help, and the reports that count what happened.
#include "app/cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "play/temp_folder.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

namespace fs = std::filesystem;

// Runs the tool inside the test process: cli() passes an argument list to runCli with two string
// streams and returns the exit status and both texts as a Ran, so that stdout and stderr can be
// checked apart. Refused commands come from a table of arguments and expected messages, while
// reports are searched for exact pieces of text. The last test starts the built binary through a
// shell instead, because it needs its own working folder and a relative path. Files that the tests
// write go into a TempFolder.
struct Ran {
  int code;
  std::string out, err;
};

Ran cli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = runCli(args, out, err);
  return {code, out.str(), err.str()};
}

const std::string kSource = TOMELI_SOURCE_DIR;

// The variables are unset for the whole process and not put back, so tests that run later in the
// same process go without them too.
TEST(Cli, BadArgumentsAreRefusedWithWhatIsAllowed) {
  // No display here, whatever the machine has: play must decide on its arguments alone.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  const TempFolder dir("tomeli-cli");
  const std::string png = dir.path() + "/x.png";
  // The limit is read from the pack, so the expected message follows it: with 100 levels the
  // refused number is 101 and the message must say "there are 100 levels (1 to 100)".
  const size_t levels = loadLevelPack().levels.size();
  const std::string too = std::to_string(levels + 1), count = std::to_string(levels);
  struct Case {
    std::vector<std::string> args;
    // 2 where the arguments themselves are refused; 1 where they can be read but the command
    // cannot go through: no such control, a folder instead of a file, no terminal.
    int code;
    std::string says;     // in what it writes to stderr
    std::string never{};  // nor this
  } cases[] = {
      {{"screenshot", "-o", png, "--level", "0"}, 2, "--level takes a level number, from 1 for the first level, not '0'"},
      {{"screenshot", "-o", png, "--level", "abc"}, 2, "--level takes a level number, from 1 for the first level"},
      {{"screenshot", "-o", png, "--level", "2.5"}, 2, "--level takes a level number"},
      {{"screenshot", "-o", png, "--level", too}, 2, "--level " + too + ": there are " + count + " levels (1 to " + count + ")"},
      {{"screenshot", "-o", png, "--language", "12"}, 2, "--language takes a language number from 0 to 11 (0 English"},
      {{"screenshot", "-o", png, "--wait", "-1"}, 2, "--wait takes seconds, from 0 to 600, not '-1'"},
      {{"screenshot", "-o", png, "--intro", "61"}, 2, "--intro takes seconds into the intro, from 0 to 60"},
      {{"screenshot", "-o", png, "--level"}, 2, "'--level' needs a value"},
      {{"screenshot", "-o", png, "--bogus", "1"}, 2, "unexpected argument '--bogus'\nusage: tomeli screenshot"},
      {{"screenshot", "-o", png, "--tap", "Nothing"}, 1, "no control named 'Nothing' on screen; the buttons there are: "},
      {{"solve", kSource + "/content/levels/"}, 1, "a folder, not a level file (tomeli check", "empty level file"},
      {{"play", "--bogus"}, 2, "unexpected argument '--bogus'", "playing in the terminal"},
      {{"play", "--data"}, 2, "'--data' needs a value\nusage: tomeli play [--terminal] [--data DIR] [--levels DIR] [--size WxH] [--software]"},
      {{"play", "--size", "10x10", "--terminal"}, 2, "--size takes WIDTHxHEIGHT, 100 to 8192 each (540x960), not '10x10'"},
      // Window flags pass the terminal by; here it is refused only for want of a terminal.
      {{"play", "--size", "600x800", "--software", "--terminal"}, 1, "needs a terminal", "unexpected"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    const Ran r = cli(c.args);
    EXPECT_EQ(r.code, c.code) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << "\n" << r.err;
    // An empty string is found at position 0 of every text, so a row that leaves `never` out must
    // skip this check or it would always fail.
    if (!c.never.empty()) {
      EXPECT_EQ(r.err.find(c.never), std::string::npos) << shown << "\n" << r.err;
    }
  }
  // The screenshot rows all name the same path, so one look after the loop covers them together.
  EXPECT_FALSE(fs::exists(png)) << "no picture for a refused command";
}

TEST(Cli, EveryCommandTakesHelp) {
  for (const char* command : {"play-script", "play", "screenshot", "run-script", "solve", "check"}) {
    const Ran r = cli({command, "--help"});
    EXPECT_EQ(r.code, 0) << command << r.err;
    // rfind from position 0 can match only at the very start, so this asks whether the output
    // begins with the usage line.
    EXPECT_EQ(r.out.rfind(std::string("usage: tomeli ") + command, 0), 0u) << command << ": " << r.out;
    EXPECT_EQ(r.err, "") << command;
  }
}

TEST(Cli, PlayScriptCountsTheSwipesThatClearedTheLevel) {
  // Eight swipes are given but R and U already clear the level. The third is reported as ignored,
  // and the surplus does not turn the exit status into a failure.
  const Ran r = cli({"play-script", kSource + "/content/levels/first.lvl", "--swipes", "RURURURU"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(" after 2 swipes\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("swipe 3: R ignored: the level is already cleared"), std::string::npos) << r.out;
}

TEST(Cli, PlayScriptNamesThePiecesUnderTheFirstBoard) {
  const Ran r = cli({"play-script", kSource + "/content/levels/first.lvl", "--swipes", "R"});
  const std::string legend = "legend:  # obstacle  - outside  . floor  r block  R target\n";
  // The leading "#####" is the bottom row of the board, so the match also proves that the legend
  // comes straight after the board and straight before the first swipe.
  EXPECT_NE(r.out.find("#####\n" + legend + "swipe 1: R"), std::string::npos) << r.out;
  // The first and the last match are at the same place only if the legend is printed once.
  EXPECT_EQ(r.out.find(legend), r.out.rfind(legend)) << "once, under the board it starts from";
}

TEST(Cli, AWrongTapInAScriptListsTheButtonsOnScreen) {
  const TempFolder dir("tomeli-cli");
  // The temporary stream closes at the end of the statement, so the script is complete before it
  // is run. The bad tap is on its second line, hence the ":2:" in the message.
  std::ofstream(dir.path() + "/s.script") << "wait 5\ntap Nothing\n";
  const Ran r = cli({"run-script", dir.path() + "/s.script", "--data", dir.path() + "/data"});
  // A script with an unknown control ends with 2, while the same name given to screenshot's --tap
  // ends with 1.
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("s.script:2: no control named 'Nothing' on screen; the buttons there are: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Language OK"), std::string::npos) << r.err;
}

TEST(Cli, ARelativeDataFolderGivesAWellFormedFileAddress) {
  const TempFolder dir("tomeli-cli");
  std::ofstream(dir.path() + "/s.script") << "wait 6\nquit\n";
  const std::string out = dir.path() + "/out.txt";
  // The path holds both a ".." and a blank, which the shell needs escaped. The expected address
  // has the first resolved and the second encoded: "./saves/../my saves" becomes "/my%20saves"
  // under the temporary folder.
  const std::string command = "cd " + dir.path() + " && " + TOMELI_BINARY + " run-script s.script --data ./saves/../my\\ saves >" + out + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(out);
  std::stringstream said;
  said << in.rdbuf();
  // canonical() resolves links in the temporary folder's own path, so the comparison holds where
  // that path goes through one.
  const std::string want = "log: file://" + fs::canonical(dir.path()).string() + "/my%20saves/StreamingAssets/TOMELI.png\n";
  EXPECT_NE(said.str().find(want), std::string::npos) << said.str();
}

}  // namespace
}  // namespace tomeli
