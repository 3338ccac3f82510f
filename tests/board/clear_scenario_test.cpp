// The shipped first level played to its clear, watched frame by frame from outside: the
// charge, the clear, the celebration, the clear sound, the rating check and the fade, and
// the next level replacing this one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "play/session.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "progress/data_holder.h"
#include "scenes/content.h"
#include "scenes/level_text.h"

namespace tomeli {
namespace {

LevelDesc shipped(const std::string& path) {
  for (const ContentFile& f : contentFiles())
    if (f.path == path) {
      ParseResult r = parseLevel(f.text, path);
      EXPECT_TRUE(r.errors.empty()) << path;
      return r.level.value_or(LevelDesc{});
    }
  ADD_FAILURE() << path << " is not in the content";
  return {};
}

// Frames of the fixed 60 fps step in a span of seconds.
long frames(double seconds) { return std::lround(seconds * 60); }

TEST(ClearScenario, FirstLevelFollowsTheClearTimelineToTheNextLevel) {
  Session s({shipped("levels/first.lvl"), shipped("levels/pack.lvl")});
  DataHolder::instance->rate1 = 0;  // the rating prompt is due after the first level
  s.step();
  pf::Ref<Controls> controls = s.controls();
  pf::Ref<GameManager> game = s.game();
  std::vector<Movement*> blocks = s.world().findAll<Movement>();
  ASSERT_TRUE(controls && game);
  ASSERT_EQ(blocks.size(), 1u);
  pf::Ref<Movement> block = blocks[0];
  pf::Ref<pf::Transform> visual = block->myBlock.get();

  s.swipe(Directions::right);
  ASSERT_TRUE(s.settle());
  ASSERT_FALSE(s.won());
  s.swipe(Directions::up);

  // The frame in which each moment is first seen; -1 while it is not.
  long charge = -1, clear = -1, celebrate = -1, clearSound = -1, rating = -1, fade = -1, next = -1;
  size_t analytics = 0, seen = 0;
  auto firstSeen = [&](long& at, bool now) {
    if (at < 0 && now) at = static_cast<long>(s.world().clock().frameCount());
  };
  for (int f = 0; f < 600 && next < 0; ++f) {
    s.step();
    const auto& events = s.world().recorder().events();
    for (; seen < events.size(); ++seen) {
      analytics += events[seen].kind == "analytics";
      firstSeen(clearSound, events[seen].kind == "sound" && events[seen].detail.rfind("levelClear ", 0) == 0);
    }
    firstSeen(charge, block && block->chargeDot->activeSelf());
    firstSeen(clear, game && game->win);
    firstSeen(celebrate, clear >= 0 && visual && s.world().tweens().runningOn(*visual) == 3);
    firstSeen(rating, DataHolder::instance->ratingBrake);
    firstSeen(fade, game && game->fadeIn->activeSelf());
    firstSeen(next, !controls && s.controls() != nullptr);
  }

  // At 60 fps every delay of the timeline is a whole number of frames, and the clock ends a
  // wait of whole frames on that frame, so each moment lands on its exact frame.
  ASSERT_GE(clear, 0) << "the level was not cleared";
  EXPECT_EQ(charge, clear - frames(0.15));
  EXPECT_EQ(celebrate, clear + frames(0.7));
  EXPECT_EQ(clearSound, clear + frames(1.0));
  EXPECT_EQ(rating, clear + frames(1.9));
  EXPECT_EQ(fade, clear + frames(1.9));
  EXPECT_EQ(next, clear + frames(3.1));
  EXPECT_EQ(analytics, 1u);

  // The old level went whole; the next one is the second level of the order.
  EXPECT_FALSE(game);
  EXPECT_FALSE(block);
  EXPECT_EQ(DataHolder::instance->levelID, 1);
  EXPECT_EQ(s.world().findAll<Movement>().size(), 2u);
  ASSERT_NE(s.game(), nullptr);
  EXPECT_FALSE(s.game()->win);
}

}  // namespace
}  // namespace tomeli
