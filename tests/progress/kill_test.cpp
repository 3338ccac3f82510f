// Durability under SIGKILL: a child process starts the persistent state as the game does and
// saves in a loop, numbering each record; the parent kills it at a random moment, again and
// again. After every kill the file must read, and hold the record being written or the one
// before it; a temporary file a kill leaves is gone once the next child has started.
// TOMELI_KILLS sets how many (CI: 300; scripts/kill-test: 1000).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/world.h"
#include "play/temp_folder.h"
#include "progress/data_holder.h"
#include "progress/save_file.h"
#include "progress/save_record.h"

namespace tomeli {
namespace {

namespace fs = std::filesystem;

int temporaries(const std::string& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    n += e.path().filename().string().rfind("pavroth_tomeli.dat.tmp.", 0) == 0;
  return n;
}

// The child: the game's state object loads (and clears what an earlier kill left), then
// every save carries the next number, announced on `announce` before it is written.
[[noreturn]] void saveForever(const std::string& dir, int announce) {
  pf::World world;
  world.services().persistentDataPath = dir;
  world.beginBuild();
  DataHolder& d = world.create("Data Holder").addComponent<DataHolder>();
  world.endBuild();
  for (int32_t n = d.levelID + 1;; ++n) {
    if (::write(announce, &n, sizeof n) != sizeof n) ::_exit(3);
    d.levelID = n;
    d.clearedLevels = n;
    d.saveData();
    if (!d.lastSaveOk()) ::_exit(4);
  }
}

TEST(KillTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewRecordAndNoTemporaryForLong) {
  const char* env = std::getenv("TOMELI_KILLS");
  const int kills = env && *env ? std::atoi(env) : 300;
  TempFolder folder("tomeli-kill");
  const std::string dir = folder.path();
  const std::string path = dir + "/pavroth_tomeli.dat";
  ASSERT_TRUE(writeFileAtomically(path, encodeSaveRecord({})));
  std::mt19937 rng(static_cast<unsigned>(::getpid()));
  int32_t last = 0;
  int midSave = 0, leftBehind = 0;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      saveForever(dir, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // Anywhere from inside the start to a few saves in.
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
    int32_t announced = last, n = 0;
    while (::read(pipeFds[0], &n, sizeof n) == sizeof n) announced = n;
    ::close(pipeFds[0]);

    FileRead f = readFileBounded(path);
    ASSERT_EQ(f.status, ReadStatus::ok);
    const auto r = decodeSaveRecord(f.bytes);
    ASSERT_TRUE(r.has_value()) << "the file does not read after a kill";
    EXPECT_EQ(r->levelID, r->clearedLevels);
    // The record in flight, or the one before it.
    EXPECT_TRUE(r->levelID == announced || r->levelID == announced - 1)
        << "file holds " << r->levelID << ", the save in flight was " << announced;
    EXPECT_GE(r->levelID, last) << "an older record came back";
    midSave += r->levelID != announced;
    last = r->levelID;
    // At most the one the kill left; the next start removes it.
    const int temps = temporaries(dir);
    EXPECT_LE(temps, 1);
    leftBehind += temps;
  }
  std::printf("kill test: %d kills, %d with the record in flight not yet in place (the old one read), %d temporary files left by a kill "
              "and removed at the next start; %d saves made\n",
              kills, midSave, leftBehind, last);
  // A last start clears what the last kill left.
  pf::World world;
  world.services().persistentDataPath = dir;
  world.beginBuild();
  DataHolder& d = world.create("Data Holder").addComponent<DataHolder>();
  world.endBuild();
  EXPECT_EQ(d.levelID, last);
  EXPECT_EQ(temporaries(dir), 0);
  EXPECT_TRUE(d.notices.empty());
}

}  // namespace
}  // namespace tomeli
