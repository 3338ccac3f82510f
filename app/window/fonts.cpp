/*
 * The constructor asks fontconfig for one face a script and notes those that lack their sample
 * letters; no face is opened until a text needs it. A request then turns the text into code
 * points, counts what each candidate face lacks, and takes the first with the fewest gaps. The
 * open faces are shared by all requests and resized in place, so a returned face must be used
 * before the next request.
 */
#include "app/window/fonts.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

namespace tomeli::window {

namespace {

struct ScriptInfo {
  const char* name;
  const char* pattern;  // fontconfig pattern of the face we want
  const char* sample;   // text whose glyphs the face must have
  const char* package;  // the Debian package that brings it
};

// The rows stand in the order of the Script enum, because a Script cast to int is the index here
// and in every array of FontBook.
const ScriptInfo kScripts[kScriptCount] = {
    {"Latin", "Noto Sans:lang=en:weight=bold", "AZaz\xc3\xa9\xc3\x9f\xc3\xb1\xc3\xa7", "fonts-noto-core"},
    {"Cyrillic", "Noto Sans:lang=ru:weight=bold", "\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9", "fonts-noto-core"},
    {"Japanese", "Noto Sans CJK JP:lang=ja:weight=bold", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\x82\xe3\x82\xa2", "fonts-noto-cjk"},
    {"Chinese", "Noto Sans CJK SC:lang=zh-cn:weight=bold", "\xe4\xb8\xad\xe6\x96\x87\xe8\xaf\xad", "fonts-noto-cjk"},
    {"Korean", "Noto Sans CJK KR:lang=ko:weight=bold", "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", "fonts-noto-cjk"},
};

// fontconfig answers with the nearest face it has, even when the family asked for is not
// installed, so a match alone proves nothing: covers is set only after the sample's letters are
// found in it.
FontChoice lookUp(const ScriptInfo& info) {
  FontChoice c;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(info.pattern));
  if (!pat) return c;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return c;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0;
  FcCharSet* chars = nullptr;
  // The strings and the character set belong to match, so they are copied or used before it is
  // destroyed below.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) c.file = reinterpret_cast<char*>(file);
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
    c.family = reinterpret_cast<char*>(family);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) c.index = index;
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && chars) {
    c.covers = !c.file.empty();
    for (unsigned cp : codePoints(info.sample)) c.covers = c.covers && FcCharSetHasChar(chars, cp);
  }
  FcPatternDestroy(match);
  return c;
}

// Blanks need no glyph, so a face is not passed over for lacking one; 0x3000 is the ideographic
// space.
bool blank(unsigned cp) { return cp == ' ' || cp == '\n' || cp == '\t' || cp == 0x3000; }

}  // namespace

const char* scriptName(Script s) { return kScripts[static_cast<int>(s)].name; }

Script scriptOf(int languageID) {
  switch (languageID) {
    case 5: return Script::japanese;
    case 6: return Script::chinese;
    case 7: return Script::korean;
    case 10: return Script::cyrillic;
    default: return Script::latin;
  }
}

std::vector<unsigned> codePoints(const std::string& s) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // n is the number of bytes that follow the lead byte, or -1 when b cannot start a sequence.
    // For c3 a9, n is 1 and cp starts as 3; the loop makes it (3 << 6) | 0x29 = 0xe9.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    unsigned cp = n == 0 ? b : n == 1 ? (b & 0x1f) : n == 2 ? (b & 0x0f) : (b & 0x07);
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    bool good = n >= 0 && i + static_cast<size_t>(n) < s.size();
    for (int k = 1; good && k <= n; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      good = (c & 0xc0) == 0x80;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (!good) {
      out.push_back(0xfffd);
      // Only one byte is skipped, so a good character right after a broken one is still read.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(n) + 1;
  }
  return out;
}

FontBook::FontBook() {
  ttfReady_ = TTF_Init() == 0;  // counted: every book quits its own
  FcInit();
  for (int i = 0; i < kScriptCount; ++i) {
    choices_[i] = lookUp(kScripts[i]);
    if (!choices_[i].covers)
      problems_.push_back(std::string("no font with ") + kScripts[i].name + " letters (found " +
                          (choices_[i].file.empty() ? "none" : choices_[i].family) +
                          "): install the Debian package " + kScripts[i].package);
  }
}

FontBook::~FontBook() {
  // The faces are closed before TTF_Quit, while the library that owns them is still up.
  for (TTF_Font* font : open_)
    if (font) TTF_CloseFont(font);
  if (ttfReady_) TTF_Quit();
}

TTF_Font* FontBook::open(Script s, int pixelSize) {
  const int i = static_cast<int>(s);
  // A face that failed to open once is not tried again, which spares a disk access for every later
  // text.
  if (!ttfReady_ || failed_[i]) return nullptr;
  const FontChoice& c = choices_[i];
  pixelSize = pixelSize < 4 ? 4 : (pixelSize > 400 ? 400 : pixelSize);
  if (!open_[i]) {
    open_[i] = c.file.empty() ? nullptr : TTF_OpenFontIndex(c.file.c_str(), pixelSize, c.index);
    failed_[i] = !open_[i];
    size_[i] = pixelSize;
    return open_[i];
  }
  // When resizing fails, size_ keeps the old value: the face is still returned at its former size,
  // and the next call tries again.
  if (size_[i] != pixelSize && TTF_SetFontSize(open_[i], pixelSize) == 0) size_[i] = pixelSize;
  return open_[i];
}

int FontBook::missingIn(TTF_Font* f, const std::vector<unsigned>& codes) const {
  int missing = 0;
  for (unsigned cp : codes)
    if (!blank(cp) && (!f || !TTF_GlyphIsProvided32(f, cp))) ++missing;
  return missing;
}

// The chosen language's script comes up twice in order, which is harmless: a tie does not replace
// the earlier face. With 3, 1 and 1 glyphs missing in the first three, the second wins unless a
// later face lacks none.
Script FontBook::pick(const std::vector<unsigned>& codes, int languageID, int* missing) {
  // The chosen language's face first (it draws its own Han characters), then every other.
  Script order[kScriptCount + 1] = {scriptOf(languageID), Script::latin, Script::cyrillic, Script::japanese,
                                    Script::chinese, Script::korean};
  Script best = order[0];
  int fewest = -1;
  for (Script s : order) {
    // Glyph coverage is the same at every size: whatever size the face has will do.
    const int i = static_cast<int>(s);
    int m = missingIn(open_[i] ? open_[i] : open(s, 24), codes);
    if (fewest < 0 || m < fewest) {
      fewest = m;
      best = s;
    }
    if (m == 0) break;
  }
  if (missing) *missing = fewest < 0 ? static_cast<int>(codes.size()) : fewest;
  return best;
}

// pick may leave a newly opened face at size 24; open then sets the one chosen to the size asked
// for.
TTF_Font* FontBook::faceFor(const std::string& text, int languageID, int pixelSize) {
  return open(pick(codePoints(text), languageID, nullptr), pixelSize);
}

int FontBook::missingGlyphs(const std::string& text, int languageID) {
  int missing = 0;
  pick(codePoints(text), languageID, &missing);
  return missing;
}

}  // namespace tomeli::window
