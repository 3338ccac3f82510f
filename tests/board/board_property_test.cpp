// Random boards played with random swipes on the real game: after every swipe has come to
// rest the board keeps the invariants of a board at rest, while it plays out the devices
// take only blocks that stay (no door a block an arm carries, no changer a colour swung
// past it), and a clear leaves every target held by a block of its colour that stays.
// Seeded: a failure prints its seed and board, which then become a fixed case. By hand,
// TOMELI_PROPERTY_BOARDS and TOMELI_PROPERTY_SEED run more boards or others,
// TOMELI_PROPERTY_FAILURES lists more failures before it stops.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

#include "play/session.h"
#include "board/board_invariants.h"
#include "board/board_ground.h"
#include "board/controls.h"
#include "board/movement.h"
#include "devices/color_grabber.h"
#include "devices/landing.h"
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

std::string cellText(CellXZ c) { return "(" + std::to_string(c.first) + ", " + std::to_string(c.second) + ")"; }

// What the devices do while a swipe plays out, frame by frame: no door holds a block that an
// arm carries, and a changer takes only the colour of a block that stays on it: one that
// stands still on its cell, not one an arm carries past it or off it, nor one sliding across.
class DeviceWatch {
 public:
  std::string check(const pf::World& w) {
    std::map<const Movement*, pf::Vec3> was;
    was.swap(lastAt_);
    for (const Movement* m : w.findAll<Movement>()) lastAt_[m] = m->transform().position();
    auto standsStill = [&](const Movement* m) {
      auto it = was.find(m);
      const pf::Vec3 now = m->transform().position();
      return it != was.end() && it->second.x == now.x && it->second.y == now.y && it->second.z == now.z;
    };
    for (const Movement* m : w.findAll<Movement>())
      if (heldByADoor(w, *m) && carriedByAnArm(w, *m))
        return "a door holds the block an arm carries at " + cellText(cellAt(m->transform().position()));
    for (const ColorGrabber* g : w.findAll<ColorGrabber>()) {
      auto [was, fresh] = taken_.try_emplace(g, g->currentMaterial);
      if (fresh || was->second == g->currentMaterial) continue;
      was->second = g->currentMaterial;
      for (const Movement* m : w.findAll<Movement>())
        if (m->myMesh && m->myMesh->sharedMaterial == g->currentMaterial && carriedByAnArm(w, *m))
          return "the changer at " + cellText(cellAt(g->transform().position())) +
                 " took the colour of the block an arm carries at " + cellText(cellAt(m->transform().position()));
      bool stays = false;
      for (const Movement* m : w.findAll<Movement>())
        stays = stays || (m->myMesh && m->myMesh->sharedMaterial == g->currentMaterial &&
                          cellAt(m->transform().position()) == cellAt(g->transform().position()) && standsStill(m));
      if (!stays)
        return "the changer at " + cellText(cellAt(g->transform().position())) +
               " took the colour of a block that does not stand still on it";
    }
    return {};
  }

 private:
  std::map<const ColorGrabber*, pf::MaterialPtr> taken_;
  std::map<const Movement*, pf::Vec3> lastAt_;
};

// Steps until the board is at rest, as Session::settle does, watching the devices every
// frame; returns what broke, empty when nothing did.
std::string settleWatching(Session& s, DeviceWatch& watch, double maxSeconds) {
  const double until = s.world().time() + maxSeconds;
  while (s.world().time() < until) {
    if (auto broke = watch.check(s.world()); !broke.empty()) return broke;
    if (s.won()) return {};
    if (Controls* c = s.controls(); c && c->atRest() && s.world().idle()) return {};
    s.step();
  }
  return "the board never came to rest";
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
  DeviceWatch watch;
  for (int i = 0;; ++i) {
    if (auto broke = settleWatching(s, watch, 60); !broke.empty()) return broken(broke);
    // A clear holds every target with a block that stays: as it is declared, and still
    // once what moves has come to rest, well before the next level replaces it (a cleared
    // level stops reading swipes at once).
    if (s.won()) {
      if (auto v = clearViolations(s.world()); !v.empty()) return broken("as the clear is declared:\n" + joined(v));
      s.step(150);
      if (auto v = clearViolations(s.world()); !v.empty()) return broken("once the clear is at rest:\n" + joined(v));
    }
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
TEST(BoardProperty, BoardsWithRotatorsAndChangersKeepTheInvariants) {
  playBoards(testing_boards::kRotators | testing_boards::kChangers);
}
TEST(BoardProperty, BoardsWithEveryDeviceKeepTheInvariants) { playBoards(testing_boards::kAllDevices); }

}  // namespace
}  // namespace tomeli
