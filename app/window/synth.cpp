/*
 * Builds the game's sounds from sine-based tones, bells and filtered noise. A recipe makes a
 * silent mono track of fixed length, fills it with voices at chosen times, then has the sum scaled
 * to a peak and copied to both channels as 16-bit samples. The recipes sit in one table keyed by
 * clip name, which serves both the list of names and the lookup, so a new entry appears in both.
 * Samples are not cached here: a recipe runs again on each request, and its fixed noise seeds make
 * the result repeat.
 */
#include "app/window/synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace tomeli::window {

namespace {

constexpr float kPi = 3.14159265f;

// Equal temperament around note 69 = 440 Hz: 12 notes up doubles the frequency, so 81 gives 880
// and 60 gives about 261.6.
float midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

enum class Wave { sine, triangle, soft };

// A mono float track that voices are added into.
struct Track {
  std::vector<float> s;
  explicit Track(float seconds) : s(static_cast<size_t>(seconds * kSampleRate), 0.0f) {}

  // A tone gliding from f0 to f1; it rises over `attack`, dies away with time constant
  // `decay` and always closes over its last few milliseconds, so it never clicks.
  void tone(float start, float length, float f0, float f1, float amp, Wave w, float attack, float decay,
            float vibrato = 0) {
    const size_t from = static_cast<size_t>(start * kSampleRate);
    const size_t n = static_cast<size_t>(length * kSampleRate);
    double phase = 0;
    // A voice running past the end of the track is cut off there, without the closing fade, so
    // start plus length should stay within the track.
    for (size_t i = 0; i < n && from + i < s.size(); ++i) {
      const float t = static_cast<float>(i) / kSampleRate;
      const float u = t / length;
      // The glide is even in pitch, not in hertz: halfway from 320 to 540 it stands at about 416,
      // the geometric mean, not 430. Both frequencies must be above zero.
      float f = f0 * std::pow(f1 / f0, u);
      // `vibrato` is a rate in hertz; the depth is fixed at 0.6 percent either way.
      if (vibrato > 0) f *= 1.0f + 0.006f * std::sin(2 * kPi * vibrato * t);
      // Phase is summed sample by sample because the frequency changes; sin(2 pi f t) with a
      // moving f would bend the pitch wrongly. It is kept in double and wrapped before the
      // narrowing to float, so long notes stay accurate.
      phase += 2.0 * kPi * f / kSampleRate;
      const float p = static_cast<float>(std::fmod(phase, 2.0 * kPi));
      float v = std::sin(p);
      // asin undoes the sine into straight ramps between -pi/2 and pi/2, and 2/pi brings them back
      // to -1..1.
      if (w == Wave::triangle) v = 2.0f / kPi * std::asin(v);
      if (w == Wave::soft) v = v + std::sin(3 * p) / 5 + std::sin(5 * p) / 12;
      // The decay runs from the first sample, not from the end of the attack, so a slow attack
      // peaks below `amp`. An attack of 0 starts at full level and avoids the division.
      float env = std::min(1.0f, attack > 0 ? t / attack : 1.0f) * std::exp(-t / decay);
      env *= std::min(1.0f, (length - t) / 0.006f);
      s[from + i] += amp * env * v;
    }
  }

  // Filtered noise: a breath of air, or the knock of a blocked cube.
  void noise(float start, float length, float amp, float smooth, float decay, uint32_t seed) {
    const size_t from = static_cast<size_t>(start * kSampleRate);
    const size_t n = static_cast<size_t>(length * kSampleRate);
    float low = 0;
    for (size_t i = 0; i < n && from + i < s.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits of the seed, 0 to 16777215, map to -1 up to just under 1; the unsigned
      // seed simply wraps on overflow.
      const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
      // One-pole low-pass: `smooth` is the share of the gap closed per sample, so 1 leaves the
      // noise white and 0.08 makes it dull and quieter.
      low += (white - low) * smooth;
      const float t = static_cast<float>(i) / kSampleRate;
      float env = std::min(1.0f, t / 0.004f) * std::exp(-t / decay) * std::min(1.0f, (length - t) / 0.006f);
      s[from + i] += amp * env * low;
    }
  }

  // A bell: a few inharmonic partials that ring down.
  void bell(float start, float length, float f, float amp) {
    // Higher partials die sooner, as in struck metal: a 0.6 s bell has time constants of 0.2, 0.12
    // and 0.075 s.
    tone(start, length, f, f, amp, Wave::sine, 0.003f, length / 3);
    tone(start, length, f * 2.01f, f * 2.01f, amp * 0.4f, Wave::sine, 0.002f, length / 5);
    tone(start, length, f * 3.02f, f * 3.02f, amp * 0.15f, Wave::sine, 0.002f, length / 8);
  }

  // Scales by the loudest sample, so a voice's `amp` matters only relative to the others in its
  // track; `peak` sets the final loudness. tanh rounds the tops gently and keeps results within
  // 32000: a peak of 0.45 comes out near 13500.
  Pcm stereo(float peak) const {
    // Above zero so that a silent track does not divide by zero.
    float top = 1e-6f;
    for (float v : s) top = std::max(top, std::fabs(v));
    const float k = peak / top;
    Pcm p;
    p.samples.resize(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
      const auto v = static_cast<int16_t>(std::lround(std::tanh(s[i] * k) * 32000.0f));
      p.samples[2 * i] = v;
      p.samples[2 * i + 1] = v;
    }
    return p;
  }
};

Pcm music() {
  // Four chords of four seconds each, a soft pad, a bass and an arpeggio; every note ends
  // inside the loop, so the sixteen seconds join without a seam.
  Track t(16);
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  for (int c = 0; c < 4; ++c) {
    const float at = static_cast<float>(c) * 4;
    for (int k = 0; k < 3; ++k)
      t.tone(at, 4, midi(chords[c][k]), midi(chords[c][k]), 0.10f, Wave::sine, 0.6f, 6.0f, 4.5f);
    for (int beat = 0; beat < 4; ++beat)
      t.tone(at + static_cast<float>(beat), 0.9f, midi(chords[c][0] - 24), midi(chords[c][0] - 24), 0.22f,
             Wave::triangle, 0.01f, 0.35f);
    static const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int step = 0; step < 16; ++step) {
      // The second half of each chord lifts steps 11 and 15 by another octave: on the first chord
      // step 11 is 64 + 12 + 12 = 88.
      int note = chords[c][pattern[step % 8]] + 12 + (step >= 8 && step % 4 == 3 ? 12 : 0);
      t.tone(at + static_cast<float>(step) * 0.25f, 0.24f, midi(note), midi(note), 0.07f, Wave::triangle, 0.005f, 0.12f);
    }
  }
  return t.stereo(0.45f);
}

Pcm portalLoop() {
  // Whole numbers of cycles in two seconds: the hum loops seamlessly.
  Track t(2);
  // Written straight into the samples, since the fades of tone() would leave a dip at each turn of
  // the loop. The partials make 220, 330 and 660 cycles and the tremolo 4.
  for (size_t i = 0; i < t.s.size(); ++i) {
    const float x = static_cast<float>(i) / kSampleRate;
    const float trem = 0.75f + 0.25f * std::sin(2 * kPi * 2 * x);
    t.s[i] = trem * (0.5f * std::sin(2 * kPi * 110 * x) + 0.3f * std::sin(2 * kPi * 165 * x) +
                     0.12f * std::sin(2 * kPi * 330 * x));
  }
  return t.stereo(0.22f);
}

using Maker = std::function<Pcm()>;

// Built on first use and kept for the whole run. The map stores functions, not samples, so looking
// up a name costs no synthesis.
const std::map<std::string, Maker>& makers() {
  static const std::map<std::string, Maker> m = {
      {"move", [] {
         Track t(0.3f);
         t.noise(0, 0.3f, 0.5f, 0.08f, 0.08f, 7);
         t.tone(0, 0.25f, 320, 540, 0.35f, Wave::sine, 0.01f, 0.08f);
         return t.stereo(0.5f);
       }},
      {"block", [] {
         Track t(0.35f);
         t.tone(0, 0.35f, 150, 70, 0.8f, Wave::sine, 0.002f, 0.09f);
         t.noise(0, 0.08f, 0.5f, 0.3f, 0.02f, 11);
         return t.stereo(0.6f);
       }},
      {"glow", [] {
         Track t(0.6f);
         t.bell(0, 0.6f, midi(84), 0.5f);
         t.bell(0.06f, 0.54f, midi(91), 0.25f);
         return t.stereo(0.45f);
       }},
      {"levelClear", [] {
         Track t(1.6f);
         const int notes[5] = {72, 76, 79, 84, 88};
         // Each bell starts 0.13 s after the one before and is shortened by as much, so all end at
         // 1.6 s; the last starts at 0.52, together with the low tone below.
         for (int i = 0; i < 5; ++i) t.bell(0.13f * static_cast<float>(i), 1.6f - 0.13f * static_cast<float>(i), midi(notes[i]), 0.4f);
         t.tone(0.52f, 1.08f, midi(60), midi(60), 0.25f, Wave::sine, 0.05f, 0.6f);
         return t.stereo(0.6f);
       }},
      {"portalIn", [] {
         Track t(0.4f);
         t.tone(0, 0.4f, 900, 260, 0.5f, Wave::soft, 0.01f, 0.2f, 14);
         return t.stereo(0.5f);
       }},
      {"portalOut", [] {
         Track t(0.4f);
         t.tone(0, 0.4f, 260, 900, 0.5f, Wave::soft, 0.01f, 0.2f, 14);
         return t.stereo(0.5f);
       }},
      {"colorChange", [] {
         Track t(0.5f);
         t.tone(0, 0.22f, midi(76), midi(76), 0.4f, Wave::soft, 0.005f, 0.1f);
         t.tone(0.12f, 0.38f, midi(83), midi(88), 0.4f, Wave::soft, 0.005f, 0.14f);
         return t.stereo(0.5f);
       }},
      {"rotate", [] {
         Track t(0.6f);
         // Six ticks, each 0.09 s long in a 0.1 s slot, climb by 40 Hz: the first falls from 420
         // to 380, the last from 620 to 580.
         for (int i = 0; i < 6; ++i)
           t.tone(0.1f * static_cast<float>(i), 0.09f, 420 + 40 * static_cast<float>(i), 380 + 40 * static_cast<float>(i),
                  0.4f, Wave::triangle, 0.002f, 0.03f);
         t.tone(0, 0.6f, 140, 180, 0.2f, Wave::sine, 0.05f, 0.4f);
         return t.stereo(0.45f);
       }},
      {"colorChangeEffect", [] {
         Track t(0.4f);
         t.tone(0, 0.18f, 1300, 520, 0.5f, Wave::sine, 0.002f, 0.05f);
         t.bell(0.04f, 0.36f, midi(86), 0.15f);
         return t.stereo(0.45f);
       }},
      {"uiOpen", [] {
         Track t(0.2f);
         t.tone(0, 0.2f, 660, 990, 0.4f, Wave::sine, 0.004f, 0.07f);
         return t.stereo(0.4f);
       }},
      {"uiClose", [] {
         Track t(0.2f);
         t.tone(0, 0.2f, 990, 660, 0.4f, Wave::sine, 0.004f, 0.07f);
         return t.stereo(0.4f);
       }},
      {"uiClick", [] {
         Track t(0.12f);
         t.tone(0, 0.12f, 1500, 1400, 0.4f, Wave::sine, 0.001f, 0.025f);
         t.noise(0, 0.02f, 0.2f, 0.6f, 0.005f, 3);
         return t.stereo(0.35f);
       }},
      {"intro", [] {
         Track t(2.0f);
         const int notes[4] = {60, 64, 67, 72};
         for (int i = 0; i < 4; ++i) t.bell(0.18f * static_cast<float>(i), 2.0f - 0.18f * static_cast<float>(i), midi(notes[i]), 0.3f);
         for (int n : {48, 55, 64}) t.tone(0, 2.0f, midi(n), midi(n), 0.12f, Wave::sine, 0.5f, 1.2f, 4);
         return t.stereo(0.55f);
       }},
      {"portalLoop", portalLoop},
      {"music", music},
  };
  return m;
}

}  // namespace

// Names come in the map's sorted order, and the reference stays valid for the whole run.
const std::vector<std::string>& synthesisedClipNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (auto& [name, make] : makers()) n.push_back(name);
    return n;
  }();
  return names;
}

// The fallback is a real clip of 0.15 s, so a caller gets samples for a name missing from the
// table and need not check for an empty result.
Pcm synthesise(const std::string& clip) {
  auto it = makers().find(clip);
  if (it != makers().end()) return it->second();
  Track t(0.15f);
  t.tone(0, 0.15f, 700, 700, 0.3f, Wave::sine, 0.005f, 0.04f);
  return t.stereo(0.3f);
}

}  // namespace tomeli::window
