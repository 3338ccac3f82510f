// The README's commands still run as it shows them: each `build/tomeli` line, with its
// output files and save folder moved into a folder of the test's own, and its script example.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "play/temp_folder.h"

namespace tomeli {
namespace {

namespace fs = std::filesystem;

// Reads the README from the source tree, pulls out what it tells a reader to type, and runs that
// through the shell with exit codes and output checked. One test turns each command line into
// words, points its output options at a fresh folder and runs it, sending play commands through a
// tmux session because they need a terminal. The other test copies the indented script into a file
// and expects the tool to build level 1 from it. Changing the README's indentation or wording can
// therefore fail these tests.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The indented lines of the README that run the tool.
std::vector<std::string> readmeCommands(const std::string& readme) {
  std::vector<std::string> out;
  std::istringstream in(readme);
  // Only lines indented by exactly four spaces before the tool's name match; the indent is cut, so
  // the command starts at its first word.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("    build/tomeli ", 0) == 0) out.push_back(line.substr(4));
  return out;
}

// The command as the test runs it: the built binary, and every file it writes in `dir`.
std::string retargeted(const std::string& command, const std::string& dir) {
  std::vector<std::string> w = words(command);
  std::string out = std::string("cd ") + TOMELI_SOURCE_DIR + " && " + TOMELI_BINARY;
  // Starts at 1 because word 0, the README's path to the tool, has been replaced by the built
  // binary.
  for (size_t i = 1; i < w.size(); ++i) {
    out += " " + w[i];
    // Taking the value with ++i keeps the loop from adding it again. Only its last path component
    // survives: "-o docs/a.png" becomes "-o DIR/a.png".
    if ((w[i] == "-o" || w[i] == "--data" || w[i] == "--out") && i + 1 < w.size()) out += " " + dir + "/" + fs::path(w[++i]).filename().string();
  }
  return out;
}

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return status == -1 ? -1 : WEXITSTATUS(status);
}

// A play command in a terminal of its own (tmux), quit with q once the game shows.
int playInTmux(const std::string& command, const std::string& dir) {
  // -2 means tmux is missing, kept apart from -1 for a run that left no exit code.
  if (shell("command -v tmux >/dev/null 2>&1") != 0) return -2;
  // A socket in the test's folder, no user configuration and TMUX unset keep this server apart
  // from one the developer may be running in.
  const std::string tmux = "env -u TMUX tmux -f /dev/null -S " + dir + "/sock ";
  // The code is written to a temporary name and then renamed, so the polling below never finds a
  // half-written file. The sleep keeps the session alive after the game quits.
  std::ofstream(dir + "/run.sh") << command << "\necho $? > " << dir << "/exit.tmp; mv " << dir << "/exit.tmp " << dir
                                 << "/exit\nexec sleep 60\n";
  shell(tmux + "new-session -d -x 100 -y 40 -s t 'sh " + dir + "/run.sh'");
  auto screen = [&] {
    std::string s;
    if (FILE* p = ::popen((tmux + "capture-pane -p -t t").c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) s.append(buf, n);
      ::pclose(p);
    }
    return s;
  };
  // One deadline covers both waits, so a hung game costs about 20 seconds in all.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until && screen().find("Choose your language") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  shell(tmux + "send-keys -t t q");
  while (std::chrono::steady_clock::now() < until && !fs::exists(dir + "/exit"))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  shell(tmux + "kill-server 2>/dev/null");
  const std::string code = slurp(dir + "/exit");
  return code.empty() ? -1 : std::stoi(code);
}

TEST(Readme, EveryCommandItShowsStillRuns) {
  const std::string readme = slurp(std::string(TOMELI_SOURCE_DIR) + "/README.md");
  const std::vector<std::string> commands = readmeCommands(readme);
  // Without a minimum, a README whose commands no longer match would pass with nothing run.
  ASSERT_GE(commands.size(), 4u);
  int shots = 0;
  for (const std::string& c : commands) {
    const TempFolder dir("tomeli-readme");
    const std::string run = retargeted(c, dir.path());
    const std::vector<std::string> w = words(c);
    if (w.size() > 1 && w[1] == "play") {
      const int code = playInTmux(run, dir.path());
      if (code == -2) continue;  // no tmux here: scripts/deps installs it
      EXPECT_EQ(code, 0) << c;
      continue;
    }
    EXPECT_EQ(shell(run + " >" + dir.path() + "/out.txt 2>&1"), 0) << c << "\n" << slurp(dir.path() + "/out.txt");
    if (w.size() > 1 && w[1] == "screenshot") {
      ++shots;
      // The picture it makes is one the README shows.
      for (size_t i = 1; i + 1 < w.size(); ++i)
        if (w[i] == "-o") {
          EXPECT_NE(readme.find("src=\"" + w[i + 1] + "\""), std::string::npos) << w[i + 1] << " is not shown";
          EXPECT_TRUE(fs::exists(dir.path() + "/" + fs::path(w[i + 1]).filename().string())) << c;
        }
    }
  }
  EXPECT_GE(shots, 3) << "a plain level, a level with every device and the settings in Japanese";
}

TEST(Readme, ItsScriptForRunScriptClearsTheFirstLevel) {
  const std::string readme = slurp(std::string(TOMELI_SOURCE_DIR) + "/README.md");
  const size_t at = readme.find("say `first.script`:");
  ASSERT_NE(at, std::string::npos);
  std::istringstream in(readme.substr(readme.find('\n', at) + 1));
  std::string script;
  for (std::string line; std::getline(in, line);) {
    // Blank lines are skipped only before the script; once it has begun, a blank or unindented
    // line ends it.
    if (line.empty() && script.empty()) continue;
    if (line.rfind("    ", 0) != 0) break;
    script += line.substr(4) + "\n";
  }
  ASSERT_FALSE(script.empty());
  const TempFolder dir("tomeli-readme");
  std::ofstream(dir.path() + "/first.script") << script;
  const std::string out = dir.path() + "/out.txt";
  ASSERT_EQ(shell(std::string(TOMELI_BINARY) + " run-script " + dir.path() + "/first.script --data " + dir.path() +
                  "/data >" + out + " 2>&1"),
            0)
      << slurp(out);
  EXPECT_NE(slurp(out).find("level 1 built"), std::string::npos) << slurp(out);
}

}  // namespace
}  // namespace tomeli
