// Whole levels that only a device clears, played by the real command-line tool.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct ToolRun {
  int status = -1;  // exit status, or -1 when the tool did not exit normally
  std::string out;
};

// Runs the tool with a fixed argument list and collects what it prints on stdout.
ToolRun runTool(std::vector<std::string> args) {
  ToolRun r;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  if (spawned != 0) return r;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

std::string levelFile(const std::string& name) { return std::string(TOMELI_SOURCE_DIR) + "/tests/data/levels/" + name; }

TEST(DeviceLevels, EachClearsThroughItsDevice) {
  struct Case {
    const char* file;
    const char* swipes;
    bool clears;
  };
  const Case cases[] = {
      {"portal.lvl", "RR", true},
      {"swap.lvl", "RR", true},
      {"rotator.lvl", "R", true},
      {"changer.lvl", "RR", true},
      // Blue waits on the far door's red target until red comes through and the doors trade.
      {"swap.lvl", "R", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.file) + " " + k.swipes);
    ToolRun r = runTool({TOMELI_BINARY, "play-script", levelFile(k.file), "--swipes", k.swipes});
    EXPECT_EQ(r.status, k.clears ? 0 : 3) << r.out;
    EXPECT_EQ(r.out.find("cleared at") != std::string::npos, k.clears) << r.out;
    EXPECT_EQ(r.out.find("not cleared") != std::string::npos, !k.clears) << r.out;
  }
}

}  // namespace
