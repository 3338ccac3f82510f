// The sound pool and the haptic player as the game scene builds them, read through what the
// headless services record: which clip went to which source, which impact when. The frame
// loop is stepped at the fixed frame time; times below are milliseconds after the call.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "feedback/audio_manager.h"
#include "feedback/haptic_effects.h"
#include "platform/fixtures.h"
#include "progress/data_holder.h"
#include "scenes/board_scene.h"

namespace tomeli {
namespace {

using pftest::kDt;
using Lines = std::vector<std::string>;

// The game scene's state object, sound pool and haptic player, one frame after they started.
struct Game {
  pf::World world;
  AudioManager* pool = nullptr;
  HapticEffects* haptics = nullptr;
  DataHolder* data = nullptr;
  double t0 = 0;

  Game() {
    // A folder that does not exist: no save file is found and none is written.
    world.services().persistentDataPath =
        (std::filesystem::temp_directory_path() / "tomeli-feedback-test-no-such-folder").string();
    buildBoardScene(world, {});
    world.step(kDt);
    pool = AudioManager::instance.get();
    haptics = HapticEffects::instance.get();
    data = DataHolder::instance.get();
    mark();
  }

  // Times are counted from here, and only what happens from here on is listed.
  void mark() {
    world.recorder().clear();
    t0 = world.time();
  }
  void stepFor(double seconds) { pftest::stepFrames(world, static_cast<int>(std::lround(seconds * 60))); }

  // "<ms> <detail>" for every event of a kind.
  Lines events(const std::string& kind) {
    Lines out;
    for (const auto& e : world.recorder().ofKind(kind))
      out.push_back(std::to_string(std::lround((e.time - t0) * 1000)) + " " + e.detail);
    return out;
  }
  Lines sounds() { return events("sound"); }
  Lines feel() { return events("haptic"); }

  // Pool sources whose bit is set sound a long one-shot, so the pool counts them busy.
  void busy(unsigned mask) {
    pf::AudioSource* sources[] = {pool->_audioSource1.get(), pool->_audioSource2.get(), pool->_audioSource3.get(),
                                  pool->_audioSource4.get(), pool->_audioSource5.get(), pool->_audioSource6.get()};
    for (int i = 0; i < 6; ++i)
      if (mask & (1u << i)) sources[i]->playOneShot(pf::makeClip("long", 100));
    mark();
  }
};

using Play = void (AudioManager::*)();
struct PoolOp {
  const char* name;
  Play play;
  const char* clip;
};
const PoolOp kPoolOps[] = {
    {"PlayBlock", &AudioManager::PlayBlock, "block"},
    {"PlayGlow", &AudioManager::PlayGlow, "glow"},
    {"PlayLevelClear", &AudioManager::PlayLevelClear, "levelClear"},
    {"PlayPortalIn", &AudioManager::PlayPortalIn, "portalIn"},
    {"PlayPortalOut", &AudioManager::PlayPortalOut, "portalOut"},
    {"PlayRotate", &AudioManager::PlayRotate, "rotate"},
    {"PlayColorChange", &AudioManager::PlayColorChange, "colorChange"},
    {"PlayColorChangeEffect", &AudioManager::PlayColorChangeEffect, "colorChangeEffect"},
    {"PlayUIOpen", &AudioManager::PlayUIOpen, "uiOpen"},
    {"PlayUIClose", &AudioManager::PlayUIClose, "uiClose"},
    {"PlayUIClick", &AudioManager::PlayUIClick, "uiClick"},
};

TEST(SoundPool, EveryEffectPlaysItsOwnClipOnTheFirstFreeSource) {
  for (const PoolOp& op : kPoolOps) {
    SCOPED_TRACE(op.name);
    Game g;
    g.busy(0b000011);
    (g.pool->*op.play)();
    EXPECT_EQ(g.sounds(), Lines{std::string("0 ") + op.clip + " on Source 3"});
  }
  Game g;
  g.busy(0b000011);
  g.pool->PlayMove();
  EXPECT_EQ(g.sounds(), Lines{"0 move on Move Source"});
}

TEST(SoundPool, TriesTheSixSourcesInOrderAndDropsTheClipWhenAllPlay) {
  struct Case {
    unsigned busy;  // bit 0 = source 1
    const char* to;
  };
  const Case cases[] = {{0b000000, "Source 1"}, {0b000011, "Source 3"}, {0b001111, "Source 5"},
                        {0b000010, "Source 1"}, {0b000101, "Source 2"}, {0b011111, "Source 6"},
                        {0b111111, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "busy " << c.busy);
    Game g;
    g.busy(c.busy);
    g.pool->PlayGlow();
    EXPECT_EQ(g.sounds(), c.to ? Lines{std::string("0 glow on ") + c.to} : Lines{});
  }
}

TEST(SoundPool, APortalPassageSoundsAndIsFeltOnItsTimes) {
  Game g;
  g.pool->PlayPortalIn();
  EXPECT_TRUE(g.pool->portalPlaying);
  for (int frame = 1; frame <= 30; ++frame) {
    g.world.step(kDt);
    EXPECT_EQ(g.pool->portalPlaying, frame < 15) << "frame " << frame;  // 15 frames = 0.25 s
  }
  EXPECT_EQ(g.feel(), (Lines{"0 light", "100 heavy", "250 heavy", "400 light"}));
  // The in sound still plays at 0.25 s, so the out sound takes the next source.
  EXPECT_EQ(g.sounds(), (Lines{"0 portalIn on Source 1", "250 portalOut on Source 2"}));
}

TEST(SoundPool, ADroppedClipStillRunsThePortalAndClickSteps) {
  Game g;
  g.busy(0b111111);
  g.pool->PlayPortalIn();
  EXPECT_TRUE(g.pool->portalPlaying);
  EXPECT_TRUE(g.pool->isInvoking("PlayPortalOut"));
  g.stepFor(0.5);
  EXPECT_FALSE(g.pool->portalPlaying);
  g.pool->PlayUIClick();
  EXPECT_EQ(g.feel(), (Lines{"0 light", "100 heavy", "250 heavy", "400 light", "500 light"}));
  EXPECT_EQ(g.sounds(), Lines{});
}

TEST(SoundPool, MovesOverlapOnTheirOwnSourceEvenWhileThePoolIsFull) {
  Game g;
  g.busy(0b111111);
  g.pool->PlayMove();
  g.world.step(kDt);
  g.pool->PlayMove();
  EXPECT_EQ(g.sounds(), (Lines{"0 move on Move Source", "17 move on Move Source"}));
  EXPECT_TRUE(g.pool->_audiosourceMove->isPlaying());
}

TEST(SoundPool, SoundOffSilencesEveryEffectAndEverythingBehindItsGuard) {
  Game g;
  g.data->soundOff = true;
  for (const PoolOp& op : kPoolOps) {
    (g.pool->*op.play)();
    // Checked after each: a later PlayPortalOut would clear a flag set by mistake.
    EXPECT_FALSE(g.pool->portalPlaying) << op.name;
    EXPECT_FALSE(g.pool->isInvoking("PlayPortalOut")) << op.name;
  }
  g.pool->PlayMove();
  g.stepFor(1.0);
  EXPECT_EQ(g.sounds(), Lines{});
  EXPECT_EQ(g.feel(), Lines{}) << "no portal pattern, no click impact";
  // Haptics that are not behind the sound guard do not care about it.
  g.haptics->PlayBlockEffect();
  EXPECT_EQ(g.feel(), Lines{"1000 heavy"});
}

// Sound switched off between the in sound and its delayed out call ends the passage all the
// same; otherwise the portals would never ask for a portal sound again.
TEST(SoundPool, SoundSwitchedOffDuringAPassageStillClearsPortalPlaying) {
  Game g;
  g.pool->PlayPortalIn();
  g.data->soundOff = true;
  g.stepFor(0.5);
  EXPECT_FALSE(g.pool->portalPlaying);
  EXPECT_EQ(g.sounds(), Lines{"0 portalIn on Source 1"});
  EXPECT_EQ(g.feel(), (Lines{"0 light", "100 heavy"})) << "the out pattern stands behind the guard";

  g.data->soundOff = false;
  g.pool->PlayPortalIn();
  EXPECT_TRUE(g.pool->portalPlaying);
  EXPECT_TRUE(g.pool->isInvoking("PlayPortalOut"));
  EXPECT_EQ(g.sounds().back(), "500 portalIn on Source 1");
}

TEST(SoundPool, ASecondPoolAndHapticPlayerDestroyTheirOwnObjects) {
  Game g;
  buildBoardScene(g.world, {});
  g.world.step(kDt);
  EXPECT_EQ(AudioManager::instance.get(), g.pool);
  EXPECT_EQ(HapticEffects::instance.get(), g.haptics);
  EXPECT_EQ(g.world.findAll<AudioManager>(), std::vector<AudioManager*>{g.pool});
  EXPECT_EQ(g.world.findAll<HapticEffects>(), std::vector<HapticEffects*>{g.haptics});
  g.mark();
  g.pool->PlayUIClick();
  EXPECT_EQ(g.sounds(), Lines{"0 uiClick on Source 1"});
  EXPECT_EQ(g.feel(), Lines{"0 light"});
}

TEST(HapticPatterns, SingleFeedbacksRepeatAndDifferentPatternsOverlap) {
  Game g;
  g.haptics->PlayMoveEffect();
  g.haptics->PlayMoveEffect();
  g.haptics->PlayButtonClick();
  g.haptics->PlayButtonClick();
  g.haptics->PlayGlowEffect();
  g.haptics->PlayGlowEffect();
  g.haptics->PlayPortalInEffect();
  g.haptics->PlayPortalOutEffect();  // while the in pattern runs: the flags are independent
  g.haptics->PlayBlockEffect();
  EXPECT_EQ(g.feel(), (Lines{"0 medium", "0 medium", "0 light", "0 light", "0 success", "0 success", "0 light",
                             "0 heavy", "0 heavy"}));
}

// A pattern is asked for twice at once and again on every frame while it runs; only the first
// request counts. On the frame it ends, a new request starts it anew.
TEST(HapticPatterns, ARunningPatternIgnoresRequestsAndTheNextOneStartsWhenItEnds) {
  struct Case {
    const char* name;
    void (HapticEffects::*play)();
    double hold;
    Lines impacts;
  };
  const Case cases[] = {
      {"block", &HapticEffects::PlayBlockEffect, 0.5, {"0 heavy"}},
      {"rotation", &HapticEffects::PlayRotatorEffect, 0.3, {"0 light", "150 light", "300 light"}},
      {"portal in", &HapticEffects::PlayPortalInEffect, 0.1, {"0 light", "100 heavy"}},
      {"portal out", &HapticEffects::PlayPortalOutEffect, 0.15, {"0 heavy", "150 light"}},
      {"win: held, felt not", &HapticEffects::PlayWinEffect, 0.5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    const size_t idle = g.world.runningRoutines();
    (g.haptics->*c.play)();
    (g.haptics->*c.play)();
    EXPECT_EQ(g.world.runningRoutines(), idle + 1);
    const int frames = static_cast<int>(std::lround(c.hold * 60));
    for (int f = 1; f <= frames; ++f) {
      g.world.step(kDt);
      if (f < frames) (g.haptics->*c.play)();
    }
    EXPECT_EQ(g.feel(), c.impacts);
    EXPECT_EQ(g.world.runningRoutines(), idle);

    (g.haptics->*c.play)();
    EXPECT_EQ(g.world.runningRoutines(), idle + 1);
    Lines again = c.impacts;
    if (!c.impacts.empty())
      again.push_back(std::to_string(std::lround(c.hold * 1000)) + c.impacts[0].substr(c.impacts[0].find(' ')));
    EXPECT_EQ(g.feel(), again);
  }
}

TEST(HapticPatterns, HapticsOffSendsNothingStartsNoRoutineAndSetsNoFlag) {
  Game g;
  g.data->hapticOff = true;
  const size_t idle = g.world.runningRoutines();
  using H = HapticEffects;
  for (auto play : {&H::PlayButtonClick, &H::PlayMoveEffect, &H::PlayGlowEffect, &H::PlayBlockEffect,
                    &H::PlayRotatorEffect, &H::PlayPortalInEffect, &H::PlayPortalOutEffect, &H::PlayWinEffect})
    (g.haptics->*play)();
  g.pool->PlayPortalIn();
  g.pool->PlayUIClick();
  EXPECT_EQ(g.world.runningRoutines(), idle);
  g.stepFor(1.0);
  EXPECT_EQ(g.feel(), Lines{});
  EXPECT_EQ(g.sounds(), (Lines{"0 portalIn on Source 1", "0 uiClick on Source 2", "250 portalOut on Source 2"}));

  // No flag was left set: every pattern starts at the first request once haptics are back.
  g.data->hapticOff = false;
  g.mark();
  g.haptics->PlayBlockEffect();
  g.haptics->PlayRotatorEffect();
  g.haptics->PlayPortalInEffect();
  g.haptics->PlayPortalOutEffect();
  EXPECT_EQ(g.feel(), (Lines{"0 heavy", "0 light", "0 light", "0 heavy"}));
}

}  // namespace
}  // namespace tomeli
