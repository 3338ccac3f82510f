// Where a text may break across lines: the Unicode line-breaking rules (UAX #14, through
// libunibreak) with the tailoring Japanese asks for (small kana and the long vowel mark never
// start a line), and a greedy layout of a text into lines no wider than a width.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tomeli::window {

enum class BreakAt : char { never, may, must };

// One entry a byte of `text`: whether a line may, or must, end after that byte. The bytes
// inside a character, and the last byte, never offer a break of their own ("must" at the end
// is the end of the text).
std::vector<BreakAt> lineBreaks(const std::string& text, int languageID);

// A "may" break after a space or a punctuation mark: a break between phrases, not inside a
// word (Japanese and Chinese write words without spaces, so any two of their letters may part).
bool breaksBetweenPhrases(const std::string& text, size_t byteBefore);

struct LineLayout {
  std::vector<std::string> lines;  // trailing blanks and line feeds dropped
  bool fits = true;                // no line is wider than the width
};

// Fills lines greedily, breaking only where lineBreaks allows; with `phrasesOnly` only
// between phrases (and where a line must end). `width` of a piece of text comes from `measure`.
LineLayout layOutLines(const std::string& text, int languageID, int width,
                       const std::function<int(const std::string&)>& measure, bool phrasesOnly);

}  // namespace tomeli::window
