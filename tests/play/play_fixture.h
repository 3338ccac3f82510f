// The whole game on the 1/60 s loop with the play layer installed, entered past the
// language chooser: the fixture for undo, restart, hints, level select and the records.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "play/board_state.h"
#include "play/play_layer.h"
#include "play/temp_folder.h"
#include "play/records.h"
#include "progress/data_holder.h"
#include "progress/save_file.h"
#include "progress/save_record.h"
#include "scenes/pack.h"

namespace tomeli {

inline std::vector<LevelDesc> shippedLevels() {
  LevelPack pack = loadLevelPack();
  EXPECT_TRUE(pack.errors.empty());
  return pack.levels;
}

inline LevelDesc shippedLevel(const std::string& file) {
  for (LevelDesc& l : shippedLevels())
    if (l.file == file || l.file.ends_with("/" + file)) return l;
  ADD_FAILURE() << "no level " << file;
  return {};
}

// `save` in `dir` with the records that name its levels in `levels`, as the game leaves
// them (a save with progress and no records is counted by the old play order).
inline void writeProgress(const std::string& dir, const std::vector<LevelDesc>& levels, const SaveRecord& save,
                          Records records = {}) {
  auto place = [&](int i) { return LevelPlace{recordName(levels.at(static_cast<size_t>(i)).file), i}; };
  records.at = place(save.levelID);
  records.reached = place(save.clearedLevels);
  ASSERT_TRUE(saveRecords(dir, records));
  ASSERT_TRUE(writeFileAtomically(dir + "/pavroth_tomeli.dat", encodeSaveRecord(save)));
}

class PlayedGame {
 public:
  // A game of `levels` saving into `dir`; hints are found inside the frame that asks.
  PlayedGame(std::vector<LevelDesc> levels, const std::string& dir, std::vector<Chapter> chapters = {}) {
    GameSetup setup;
    setup.levels = std::move(levels);
    setup.chapters = std::move(chapters);
    PlayOptions o;
    o.hints = HintSearch::Mode::now;
    run = std::make_unique<GameRun>(setup, dir, nullptr, o);
    for (int f = 0; f < 600 && run->world().sceneIndex() != 1; ++f) run->step();
    run->step(2);
    run->tap("Language OK");  // only there on the first start
    run->settle();
    run->step(2);
  }

  PlayLayer& layer() { return *run->world().findOne<PlayLayer>(); }
  DataHolder& data() { return *DataHolder::instance; }
  // The level's state as the solver tells states apart.
  std::string key() {
    Board b(run->world());
    return b.key(b.save());
  }
  void swipe(char c) {
    run->swipe(c);
    run->settle();
  }
  void play(const std::string& what, int level = 0) { ASSERT_TRUE(run->play(what, level)); }
  bool won() {
    GameManager* g = run->world().findOne<GameManager>();
    return g && g->win;
  }

  std::unique_ptr<GameRun> run;
};

}  // namespace tomeli
