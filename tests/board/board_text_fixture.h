// Boards written as level text, played in a headless session.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "play/session.h"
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

}  // namespace tomeli::testing_boards
