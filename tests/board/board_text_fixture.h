// Boards written as level text, played in a headless session.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board_invariants.h"
#include "play/session.h"
#include "scenes/board_text.h"
#include "scenes/level_text.h"

namespace tomeli::testing_boards {

inline LevelDesc parseOrFail(const std::string& text, const std::string& name = "test.lvl") {
  ParseResult r = parseLevel(text, name);
  std::string errors;
  for (auto& e : r.errors) errors += e.text() + "\n";
  EXPECT_TRUE(r.level.has_value()) << errors;
  return r.level ? *r.level : LevelDesc{};
}

// A level file around a grid, with red and blue in the palette.
inline std::string levelText(const std::string& grid, const std::string& extra = "") {
  return "title: Test\npar: 1\nbase: #202020\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\n" + extra +
         "grid:\n" + grid;
}

// A started session on one board.
inline std::unique_ptr<Session> play(const std::string& grid, const std::string& extra = "") {
  auto s = std::make_unique<Session>(std::vector<LevelDesc>{parseOrFail(levelText(grid, extra))});
  s->step();
  return s;
}

// A small board, the swipes played on it, and the board as text after them (empty: only
// the invariants are checked). Named after the behaviour it pins down.
struct SwipeCase {
  const char* name;
  const char* grid;
  const char* swipes;
  const char* after;
};

inline std::string caseName(const testing::TestParamInfo<SwipeCase>& i) { return i.param.name; }

// Plays `swipes` ("RUL"), each until the board is at rest, and expects the board sound
// after every one.
inline void playSound(Session& s, const std::string& swipes) {
  for (char k : swipes) {
    Directions d;
    ASSERT_TRUE(swipeFromChar(k, d)) << k;
    s.swipe(d);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(boardAtRestViolations(s.world()), std::vector<std::string>{}) << "after " << k;
  }
}

// Plays a case on the level `text` around its grid: the board must stay sound after every
// swipe and read as `after` at the end.
inline void playCase(const std::string& text, const SwipeCase& c) {
  const LevelDesc level = parseOrFail(text);
  Session s({level});
  s.step();
  ASSERT_TRUE(s.settle());
  playSound(s, c.swipes);
  if (*c.after) {
    EXPECT_EQ(boardText(s.world(), level), c.after);
  }
}

}  // namespace tomeli::testing_boards
