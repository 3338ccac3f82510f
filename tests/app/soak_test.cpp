// The soak: random swipes over every level of the pack on the real game, the board checked
// after each one has come to rest, and memory watched over the whole run. CI plays a few
// thousand swipes; scripts/soak plays hundreds of thousands through TOMELI_SOAK_SWIPES.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/terminal/game_driver.h"
#include "board/board_invariants.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "play/play_layer.h"
#include "play/session.h"
#include "progress/data_holder.h"
#include "play/temp_folder.h"
#include "progress/save_file.h"
#include "progress/save_record.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

// AddressSanitizer keeps freed memory in quarantine, so resident memory tells nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryTells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryTells = false;
#else
constexpr bool kMemoryTells = true;
#endif
#else
constexpr bool kMemoryTells = true;
#endif

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Resident memory of this process, in bytes.
long residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * ::sysconf(_SC_PAGESIZE);
}

std::string history(const std::string& swipes) {
  return swipes.size() <= 80 ? swipes : "..." + swipes.substr(swipes.size() - 80);
}

TEST(Soak, RandomSwipesOverEveryLevelKeepTheBoardSound) {
  const LevelPack pack = loadLevelPack();
  ASSERT_TRUE(pack.errors.empty());
  const long total = envNumber("TOMELI_SOAK_SWIPES", 6000);
  const long perLevel = std::max(1L, total / static_cast<long>(pack.levels.size()));
  std::mt19937 rng(static_cast<unsigned>(envNumber("TOMELI_SOAK_SEED", 13)));
  long swipes = 0, clears = 0;
  long memoryAfterFirst = 0;
  for (size_t i = 0; i < pack.levels.size(); ++i) {
    const LevelDesc& level = pack.levels[i];
    SCOPED_TRACE(level.title);
    // One level, so a clear builds the same level again and the soak plays on.
    Session s({level});
    s.world().recorder().keepAtMost(0);
    ASSERT_TRUE(s.settle());
    std::string played;
    for (long k = 0; k < perLevel; ++k) {
      const auto d = static_cast<Directions>(rng() % 4);
      played += swipeChar(d);
      s.swipe(d);
      ++swipes;
      ASSERT_TRUE(s.settle()) << "never came to rest after " << history(played);
      if (s.won()) {
        ++clears;
        const auto unheld = clearViolations(s.world());
        ASSERT_TRUE(unheld.empty()) << unheld.front() << " after " << history(played);
        const GameManager* cleared = s.game();
        for (int f = 0; f < 60 * 5 && s.game() == cleared; ++f) s.step();
        ASSERT_NE(s.game(), cleared) << "the cleared level was never built again";
        s.step(2);  // the new level starts
        ASSERT_TRUE(s.settle());
        played.clear();
      }
      // A clear can come while a device still works elsewhere on the board; the board is
      // checked once it is at rest, the rebuilt one included.
      const auto broken = boardAtRestViolations(s.world());
      ASSERT_TRUE(broken.empty()) << broken.front() << " after " << history(played);
    }
    if (i == 0) memoryAfterFirst = residentBytes();
  }
  const long growth = residentBytes() - memoryAfterFirst;
  std::printf("soak: %ld swipes over %zu levels, %ld clears, resident memory %+ld KiB after the first level\n",
              swipes, pack.levels.size(), clears, growth / 1024);
  // Each level is built and played afresh: what one leaves behind would add up here.
  if (kMemoryTells) {
    EXPECT_LT(growth, 16L << 20);
  }
}

// A long game in the terminal front-end keeps only what it shows: memory stays flat however
// many swipes are played.
TEST(Soak, TheTerminalGameRunsInFlatMemory) {
  const long total = envNumber("TOMELI_SOAK_FRONTEND_SWIPES", 6000);
  TempFolder folder("tomeli-soak");
  // A language confirmed on an earlier start: the game goes straight to the board.
  SaveRecord confirmed;
  confirmed.languageDone = true;
  ASSERT_TRUE(writeFileAtomically(folder.path() + "/pavroth_tomeli.dat", encodeSaveRecord(confirmed)));
  GameSetup setup;
  setup.levels = loadLevelPack().levels;
  term::GameDriver game(setup, folder.path());
  game.world().recorder().keepAtMost(0);
  term::CellBuffer cells;
  cells.resize(80, 30);
  auto settle = [&] {
    for (int f = 0; f < 60 * 10 && game.busy(); ++f) game.step();
  };
  auto swipe = [&](Directions d) {
    term::InputEvent e;
    e.kind = term::InputEvent::Kind::swipe;
    e.dir = d;
    game.draw(cells);
    game.handle(e);
    settle();
  };
  settle();
  std::mt19937 rng(7);
  long before = 0;
  for (long k = 0; k < total; ++k) {
    if (k == total / 4) before = residentBytes();
    swipe(static_cast<Directions>(rng() % 4));
    if (DataHolder::instance && DataHolder::instance->ratingBrake) {
      term::InputEvent back;
      back.kind = term::InputEvent::Kind::back;  // "Later" on the rating prompt
      game.handle(back);
      settle();
    }
  }
  const long growth = residentBytes() - before;
  std::printf("terminal game: %ld swipes, resident memory %+ld KiB over the last three quarters "
              "(%.1f bytes a swipe)\n",
              total, growth / 1024, static_cast<double>(growth) / (0.75 * static_cast<double>(total)));
  EXPECT_EQ(game.world().recorder().events().size(), 0u);
  const PlayLayer* play = game.world().findOne<PlayLayer>();
  ASSERT_TRUE(play);
  EXPECT_LE(play->undoDepth(), PlayLayer::kMaxUndo) << "undo reaches back a bounded way";
  // The swipes were played: frames ran for them and levels were cleared.
  EXPECT_GT(game.framesStepped(), static_cast<unsigned long long>(total) * 3);
  ASSERT_TRUE(DataHolder::instance);
  EXPECT_GT(DataHolder::instance->clearedLevels, 0);
  // Keeping the log grew about 270 bytes a swipe; what is left is the allocator's slack.
  if (kMemoryTells) {
    EXPECT_LT(growth, (256L << 10) + 32 * total);
  }
}

}  // namespace
}  // namespace tomeli
