// Fonts for the window: one face a script, found by fontconfig (Debian's Noto fonts), opened
// with SDL2_ttf. A text takes the face of the chosen language when that face has every one of
// its glyphs, else the first face that has them all, so a Russian name shows in Cyrillic
// while the game is in Japanese.
#pragma once
#include <string>
#include <vector>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace tomeli::window {

enum class Script { latin, cyrillic, japanese, chinese, korean };
inline constexpr int kScriptCount = 5;
const char* scriptName(Script s);
// The script a language of the game (languageID) is written in.
Script scriptOf(int languageID);

struct FontChoice {
  std::string file;
  int index = 0;
  std::string family;
  bool covers = false;  // has the glyphs of its script's sample text
};

class FontBook {
 public:
  FontBook();
  ~FontBook();
  FontBook(const FontBook&) = delete;
  FontBook& operator=(const FontBook&) = delete;

  bool ok() const { return ttfReady_; }
  const FontChoice& choice(Script s) const { return choices_[static_cast<int>(s)]; }
  // One line a script that has no face with its glyphs, naming the package to install.
  const std::vector<std::string>& problems() const { return problems_; }

  // The face for `text` set to `pixelSize`, as said above (valid until the next call); null
  // when no face could be opened.
  TTF_Font* faceFor(const std::string& text, int languageID, int pixelSize);
  // Code points of `text` (other than blanks and line breaks) the chosen face lacks.
  int missingGlyphs(const std::string& text, int languageID);

 private:
  TTF_Font* open(Script s, int pixelSize);
  int missingIn(TTF_Font* f, const std::vector<unsigned>& codes) const;
  Script pick(const std::vector<unsigned>& codes, int languageID, int* missing);

  bool ttfReady_ = false;
  FontChoice choices_[kScriptCount];
  std::vector<std::string> problems_;
  // One face a script, resized on demand: a CJK face costs megabytes for every size held open.
  TTF_Font* open_[kScriptCount] = {};
  int size_[kScriptCount] = {};
  bool failed_[kScriptCount] = {};
};

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::vector<unsigned> codePoints(const std::string& utf8);

}  // namespace tomeli::window
