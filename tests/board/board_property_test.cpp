// Random boards played with random swipes on the real game: after every swipe has come to
// rest the board keeps the invariants of a board at rest. Seeded: a failure prints its seed
// and board, which then become a fixed case. By hand, TOMELI_PROPERTY_BOARDS and
// TOMELI_PROPERTY_SEED run more boards or others, TOMELI_PROPERTY_FAILURES lists more
// failures before it stops.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "play/session.h"
#include "board/board_invariants.h"
#include "random_boards.h"
#include "scenes/board_text.h"
#include "scenes/level_text.h"

namespace tomeli {
namespace {

unsigned fromEnv(const char* name, unsigned fallback) {
  const char* v = std::getenv(name);
  return v && *v ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : fallback;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += "  " + l + "\n";
  return out;
}

// Plays one board; returns the failure text, empty when every rest was sound.
std::string playBoard(const testing_boards::RandomBoard& b, int swipes, int& played, bool& built) {
  ParseResult parsed = parseLevel(b.text, "random.lvl");
  built = parsed.level.has_value();
  if (!built) {
    for (auto& e : parsed.errors) std::cout << "seed " << b.seed << ": " << e.text() << "\n";
    return {};
  }
  Session s({*parsed.level});
  s.step();
  std::mt19937 rng(b.seed ^ 0x5bd1e995u);
  std::string history;
  auto broken = [&](const std::string& why) {
    return "seed " + std::to_string(b.seed) + ", swipes '" + history + "': " + why + "\n" + b.text + "board now:\n" +
           boardText(s.world(), *parsed.level);
  };
  for (int i = 0;; ++i) {
    if (!s.settle(60)) return broken("the board never came to rest");
    // A cleared level stops reading swipes at once; what still moves comes to rest well
    // before the next level replaces it.
    if (s.won()) s.step(150);
    if (auto v = boardAtRestViolations(s.world()); !v.empty()) return broken("\n" + joined(v));
    if (i == swipes || s.won()) return {};
    const Directions d = static_cast<Directions>(std::uniform_int_distribution<int>(0, 3)(rng));
    history += swipeChar(d);
    s.swipe(d);
    ++played;
  }
}

// Plays `boards` random boards from the seed on; prints the figures.
void playBoards(unsigned devices) {
  const unsigned boards = fromEnv("TOMELI_PROPERTY_BOARDS", 600), first = fromEnv("TOMELI_PROPERTY_SEED", 1);
  const int maxFailures = static_cast<int>(fromEnv("TOMELI_PROPERTY_FAILURES", 5));
  const auto t0 = std::chrono::steady_clock::now();
  int played = 0, builtBoards = 0, failures = 0;
  for (unsigned seed = first; seed < first + boards && failures < maxFailures; ++seed) {
    bool built = false;
    std::string failure = playBoard(testing_boards::randomBoard(seed, devices), 12, played, built);
    builtBoards += built;
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << failure;
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::cout << builtBoards << " boards, " << played << " swipes, " << secs << " s\n";
  // The generator makes levels the parser takes; a change that broke it would test nothing.
  EXPECT_GT(builtBoards, static_cast<int>(boards * 9 / 10));
}

TEST(BoardProperty, PlainBoardsKeepTheInvariantsAfterEverySwipe) { playBoards(testing_boards::kNoDevices); }
TEST(BoardProperty, BoardsWithDoorsKeepTheInvariants) { playBoards(testing_boards::kDoors); }
TEST(BoardProperty, BoardsWithChangersKeepTheInvariants) { playBoards(testing_boards::kChangers); }
TEST(BoardProperty, BoardsWithRotatorsKeepTheInvariants) { playBoards(testing_boards::kRotators); }
TEST(BoardProperty, BoardsWithEveryDeviceKeepTheInvariants) { playBoards(testing_boards::kAllDevices); }

}  // namespace
}  // namespace tomeli
