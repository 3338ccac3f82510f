/*
 * Finds where a UTF-8 text may break and fills lines from those places. layOutLines asks
 * lineBreaks once for a verdict on each byte, then walks the bytes, measuring from the start of
 * the current line to each usable break through the caller's callback. Positions are byte offsets
 * throughout, and characters are decoded in place where a rule depends on them. The state shared
 * between calls is libunibreak's one-time setup.
 */
#include "app/window/line_break.h"

#include <linebreak.h>

#include <mutex>

namespace tomeli::window {

namespace {

const char* languageTag(int languageID) {
  static const char* const kTags[] = {"en", "fr", "de", "es", "it", "ja", "zh", "ko", "pt", "ms", "ru", "nl"};
  return languageID >= 0 && languageID < 12 ? kTags[languageID] : "en";
}

// The code point that starts at byte i, and its length in bytes.
unsigned decode(const std::string& s, size_t i, size_t& length) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xE3 >> 4 is 14, so that character takes three
  // bytes. A byte that cannot lead a character counts as a single one.
  const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  unsigned cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
  // Each further byte adds six bits: 0xE3 0x81 0x83 gives 0x3, then 0xC1, then 0x3043. The check
  // against s.size() keeps a character cut off at the end from reading past the text.
  for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  length = i + n <= s.size() ? n : 1;
  return cp;
}

// The conditional Japanese starters: small kana, the long vowel mark. Strict Japanese line
// breaking treats them as non-starters.
bool japaneseNonStarter(unsigned cp) {
  switch (cp) {
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083: case 0x3085:
    case 0x3087: case 0x308E: case 0x3095: case 0x3096: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7:
    case 0x30A9: case 0x30C3: case 0x30E3: case 0x30E5: case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6:
    case 0x30FC:
      return true;
    default:
      return (cp >= 0x31F0 && cp <= 0x31FF) || (cp >= 0xFF67 && cp <= 0xFF70);
  }
}

bool phraseEnd(unsigned cp) {
  if (cp < 0x80) return cp == ' ' || cp == '-' || cp == ',' || cp == '.' || cp == '!' || cp == '?' || cp == ':' ||
                        cp == ';' || cp == ')' || cp == '/';
  return cp == 0x00A0 || (cp >= 0x2010 && cp <= 0x2027) || (cp >= 0x3000 && cp <= 0x303F) ||
         (cp >= 0xFF01 && cp <= 0xFF0F) || (cp >= 0xFF1A && cp <= 0xFF20);
}

// Continuation bytes have 10 as their top two bits, so stepping back over them lands on the lead
// byte.
size_t startOfCharEndingAt(const std::string& s, size_t last) {
  size_t i = last;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) --i;
  return i;
}

}  // namespace

std::vector<BreakAt> lineBreaks(const std::string& text, int languageID) {
  static std::once_flag ready;
  std::call_once(ready, [] { init_linebreak(); });
  std::vector<char> brks(text.size());
  std::vector<BreakAt> out(text.size(), BreakAt::never);
  if (text.empty()) return out;
  set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(text.data()), text.size(), languageTag(languageID), brks.data());
  const bool japanese = languageID == 5;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (brks[i] == LINEBREAK_MUSTBREAK) out[i] = BreakAt::must;
    if (brks[i] != LINEBREAK_ALLOWBREAK) continue;
    size_t n = 0;
    // An allowed break is reported on the last byte of a character, so the next character starts
    // at i + 1. Skipping here leaves the entry at never.
    if (japanese && japaneseNonStarter(decode(text, i + 1, n))) continue;
    out[i] = BreakAt::may;
  }
  return out;
}

bool breaksBetweenPhrases(const std::string& text, size_t byteBefore) {
  size_t n = 0;
  return phraseEnd(decode(text, startOfCharEndingAt(text, byteBefore), n));
}

LineLayout layOutLines(const std::string& text, int languageID, int width,
                       const std::function<int(const std::string&)>& measure, bool phrasesOnly) {
  LineLayout out;
  const std::vector<BreakAt> breaks = lineBreaks(text, languageID);
  auto trimmed = [&](size_t from, size_t to) {
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\n' || text[to - 1] == '\r')) --to;
    // An ideographic space at the end of a line takes no room either.
    if (to >= from + 3 && text.compare(to - 3, 3, "\xe3\x80\x80") == 0) to -= 3;
    return text.substr(from, to - from);
  };
  // A line that is too wide is kept all the same; it only clears `fits`, and the caller decides
  // what to do.
  auto emit = [&](size_t from, size_t to) {
    out.lines.push_back(trimmed(from, to));
    if (measure(out.lines.back()) > width) out.fits = false;
  };
  size_t start = 0, candidate = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool end = i + 1 == text.size();
    // The end of the text counts as a forced break, so the last line is emitted by the same path
    // as the others.
    const BreakAt b = end ? BreakAt::must : breaks[i];
    if (b == BreakAt::never) continue;
    if (b == BreakAt::may && phrasesOnly && !breaksBetweenPhrases(text, i)) continue;
    // A line up to here: take it if it fits, else end the line at the last place that did.
    if (measure(trimmed(start, i + 1)) > width && candidate != std::string::npos) {
      // With one unit a letter and width 7, "aaa bbb ccc" reaches its end 11 wide, so "aaa bbb" is
      // emitted and the next line starts at byte 8. A piece with no earlier candidate stays whole
      // and overflows.
      emit(start, candidate);
      start = candidate;
    }
    candidate = i + 1;
    if (b == BreakAt::must) {
      emit(start, i + 1);
      start = i + 1;
      candidate = std::string::npos;
    }
  }
  return out;
}

}  // namespace tomeli::window
