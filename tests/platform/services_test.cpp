/*
 * Checks audio playback and the platform services through what they leave behind: whether a source
 * still plays, what the world's recorder holds and what a replacement backend was told. Time
 * advances only by stepping the world, so clip lengths turn into frame counts and recorded times
 * can be computed exactly enough to compare. Replacements are handed to the world as owners, and
 * the tests keep a plain reference to read them afterwards. The last tests drive a recorder on its
 * own, to check how it limits what it keeps.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/audio.h"
#include "platform/services.h"
#include "platform/world.h"

using pf::AudioSource;
using pf::Event;
using pftest::kDt;

namespace {

// ---- audio ----

struct Sound : ::testing::Test {
  pf::World world;
  // Built after the world that creates it; the source stays owned by that world.
  AudioSource& source = world.create("speaker").addComponent<AudioSource>();
  pf::ClipPtr shortClip = pf::makeClip("click", 0.5f), longClip = pf::makeClip("music", 2.0f);
  // Frames stepped until the source falls silent, or -1.
  int framesPlaying(int limit = 400) {
    // Checks after each step, so the result counts the step in which the sound ended. A limit
    // longer than the clip is needed to tell a loop from a sound that simply has not finished.
    for (int n = 1; n <= limit; ++n) {
      world.step(kDt);
      if (!source.isPlaying()) return n;
    }
    return -1;
  }
};

TEST_F(Sound, AOneShotPlaysForItsClipsLength) {
  EXPECT_FALSE(source.isPlaying());
  source.playOneShot(shortClip);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(framesPlaying(), 30);  // 0.5 s at 60 frames a second
  source.playOneShot(longClip);
  world.step(kDt);
  source.playOneShot(shortClip);  // the longer one still sounds after this one ends
  // Two seconds are 120 frames, and one had already passed when the short clip joined in. The
  // source is silent only when its last sound ends, hence 119 rather than 30.
  EXPECT_EQ(framesPlaying(), 119);
  source.playOneShot(nullptr);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(Sound, PlayUsesTheSourcesClipAndStopSilencesEverything) {
  source.play();  // no clip: nothing
  EXPECT_FALSE(source.isPlaying());
  source.clip = shortClip;
  source.play();
  EXPECT_EQ(framesPlaying(), 30);
  source.loop = true;
  source.play();
  // 600 frames are ten seconds, twenty times the clip's length.
  EXPECT_EQ(framesPlaying(600), -1) << "a looping clip plays until stopped";
  source.playOneShot(longClip);
  source.stop();
  // One stop ends both the loop and the one-shot laid over it.
  EXPECT_FALSE(source.isPlaying());
}

// Notes the calls as text, keeping one-shots apart from ordinary plays, a difference the
// recorder's lines do not show.
class ListeningBackend : public pf::AudioBackend {
 public:
  std::vector<std::string> heard;
  void play(const AudioSource& s, const pf::AudioClip& c, bool oneShot) override {
    heard.push_back((oneShot ? "shot " : "play ") + c.name + " on " + s.gameObject().name);
  }
  void stop(const AudioSource& s) override { heard.push_back("stop " + s.gameObject().name); }
};

TEST_F(Sound, EverySoundIsRecordedWithItsTimeAndPassedToTheBackend) {
  auto backend = std::make_unique<ListeningBackend>();
  // Taken before the move below, which empties the pointer. The backend then lives as long as the
  // world holds it.
  ListeningBackend& heard = *backend;
  world.setAudioBackend(std::move(backend));
  source.clip = longClip;
  // Plays the clip it is given, even though the source's own clip is another one.
  source.playOneShot(shortClip);
  pftest::stepFrames(world, 30);
  source.loop = true;
  source.play();
  source.stop();
  auto sounds = world.recorder().events();
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[0].kind, "sound");
  EXPECT_EQ(sounds[0].detail, "click on speaker");
  EXPECT_DOUBLE_EQ(sounds[0].time, 0);
  EXPECT_EQ(sounds[1].detail, "music on speaker (loop)");
  // 30 frames after the start make half a second.
  EXPECT_NEAR(sounds[1].time, 0.5, 1e-6);
  EXPECT_EQ(sounds[2].kind, "sound.stop");
  EXPECT_EQ(sounds[2].detail, "speaker");
  EXPECT_EQ(heard.heard, (std::vector<std::string>{"shot click on speaker", "play music on speaker", "stop speaker"}));
}

// ---- services ----

TEST(Services, TheHeadlessBackendsRecordEveryRequestInOrderWithItsTime) {
  pf::World world;
  pf::Services& s = world.services();
  s.setTargetFrameRate(60);
  pftest::stepFrames(world, 3);
  s.haptic(pf::Haptic::impactLight);
  s.haptic(pf::Haptic::impactMedium);
  s.haptic(pf::Haptic::impactHeavy);
  s.haptic(pf::Haptic::notificationSuccess);
  pftest::stepFrames(world, 3);
  s.share("Download: link", "TOMELI.png");
  s.analyticsEvent("7");
  s.openUrl("https://example.org/a?id=1");
  s.log("line one");
  EXPECT_FALSE(s.quitRequested());
  s.quit();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"framerate", "60"},  {"haptic", "light"},        {"haptic", "medium"},
      {"haptic", "heavy"},  {"haptic", "success"},      {"share", "Download: link | TOMELI.png"},
      {"analytics", "7"},   {"open", "https://example.org/a?id=1"},
      {"log", "line one"},  {"quit", ""}};
  const auto& events = world.recorder().events();
  ASSERT_EQ(events.size(), expected.size());
  // Events carry the time of the request: the first comes before any step, the next four after
  // three frames and the rest after six.
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].first) << i;
    EXPECT_EQ(events[i].detail, expected[i].second) << i;
    EXPECT_NEAR(events[i].time, i == 0 ? 0.0 : (i < 5 ? 3 * kDt : 6 * kDt), 1e-6) << i;
  }
  EXPECT_TRUE(s.quitRequested());
  EXPECT_EQ(s.targetFrameRate(), 60);
  EXPECT_EQ(world.recorder().ofKind("haptic").size(), 4u);
  EXPECT_TRUE(world.recorder().ofKind("sound").empty());
}

// A front-end's own services replace the headless ones and may still record through them.
class PhoneServices : public pf::Services {
 public:
  std::vector<std::string> sent;
  // Calls the base as well, so the request reaches both this list and the recorder.
  void haptic(pf::Haptic h) override {
    sent.push_back(pf::hapticName(h));
    Services::haptic(h);
  }
  // Does not call the base, so an opened address appears in "sent" but not among the recorded
  // events.
  void openUrl(const std::string& url) override { sent.push_back(url); }
};

TEST(Services, AFrontEndsServicesAndListenersSeeTheRequests) {
  pf::World world;
  auto phone = std::make_unique<PhoneServices>();
  PhoneServices& p = *phone;
  world.setServices(std::move(phone));
  std::vector<std::string> told;
  world.recorder().listener = [&](const Event& e) { told.push_back(e.kind + ":" + e.detail); };
  world.step(kDt);
  world.services().haptic(pf::Haptic::impactHeavy);
  world.services().openUrl("market://details?id=x");
  world.services().log("kept");
  EXPECT_EQ(p.sent, (std::vector<std::string>{"heavy", "market://details?id=x"}));
  // The opened address is missing here because its override records nothing; the log line comes
  // from the base, which was not overridden.
  EXPECT_EQ(told, (std::vector<std::string>{"haptic:heavy", "log:kept"}));
  // One step was taken before the first request, so its time is one frame, not zero.
  EXPECT_NEAR(world.recorder().events().front().time, kDt, 1e-6);
  world.recorder().clear();
  EXPECT_TRUE(world.recorder().events().empty());
}

}  // namespace

namespace pf {
namespace {

// A bounded log keeps the latest events and counts every one; the listener hears them all.
TEST(RecorderBound, KeepsTheLatestWindowAndCountsEveryEvent) {
  // A limit of zero keeps nothing, yet the total and the listener must still see all 1000 events.
  for (size_t limit : {size_t{0}, size_t{1}, size_t{8}, size_t{100}}) {
    SCOPED_TRACE(limit);
    Recorder r;
    r.keepAtMost(limit);
    size_t heard = 0;
    r.listener = [&](const Event&) { ++heard; };
    for (int i = 0; i < 1000; ++i) {
      r.add(i, "log", std::to_string(i));
      ASSERT_LE(r.events().size(), limit);
      ASSERT_EQ(r.total(), static_cast<size_t>(i + 1));
      // With limit zero the list is empty, and front() or back() would be undefined.
      if (!r.events().empty()) {
        EXPECT_EQ(r.events().back().detail, std::to_string(i));
        // An event's text is its index, so the oldest one kept must equal the number dropped: with
        // 21 added and 8 kept, 13 are gone and the front reads "13".
        EXPECT_EQ(r.events().front().detail, std::to_string(r.dropped()));
      }
    }
    EXPECT_EQ(heard, 1000u);
  }
  Recorder all;
  for (int i = 0; i < 1000; ++i) all.add(i, "log", "");
  EXPECT_EQ(all.events().size(), 1000u) << "unbounded unless asked";
}

}  // namespace
}  // namespace pf
