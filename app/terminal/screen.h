// A terminal screen as a grid of cells with colours, and the bytes that bring a terminal
// from what it shows to what the grid holds: only changed cells are written, in 24-bit
// colour or the nearest of the 256-colour palette.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tomeli::term {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
};

// `t` of the way from a to b, t in [0, 1].
Rgb mix(Rgb a, Rgb b, float t);
// Perceived brightness, 0 to 1.
float luminance(Rgb c);

struct Style {
  Rgb fg, bg;
  bool fgSet = false, bgSet = false;  // unset: the terminal's own default colour
  bool bold = false, dim = false, underline = false;
  friend bool operator==(const Style& a, const Style& b) {
    return a.fgSet == b.fgSet && a.bgSet == b.bgSet && (!a.fgSet || a.fg == b.fg) && (!a.bgSet || a.bg == b.bg) &&
           a.bold == b.bold && a.dim == b.dim && a.underline == b.underline;
  }
};

Style withFg(Style s, Rgb fg);
Style withBg(Style s, Rgb bg);

struct Cell {
  char glyph[8] = {' '};  // one UTF-8 character, not terminated when it fills the array
  uint8_t len = 1;
  // 1 a narrow character, 2 the left half of a wide one, 0 the right half of a wide one.
  uint8_t width = 1;
  Style style;
  std::string_view text() const { return {glyph, len}; }
  friend bool operator==(const Cell& a, const Cell& b) {
    return a.width == b.width && a.style == b.style && a.text() == b.text();
  }
};

// Columns a code point takes: 0 for combining marks and controls, 2 for East Asian wide ones.
int codepointWidth(char32_t cp);
// Decodes the code point at `pos` and moves past it; a malformed byte gives U+FFFD.
char32_t nextCodepoint(std::string_view s, size_t& pos);
// Columns a UTF-8 string takes.
int textWidth(std::string_view s);
// Cuts a UTF-8 string to at most `cols` columns, marking a cut with "…".
std::string fitWidth(std::string_view s, int cols);
// Breaks text into lines of at most `cols` columns: at '\n', at spaces, and inside a word
// (or a run of CJK) only when it is wider than a line.
std::vector<std::string> wrapText(std::string_view s, int cols);

class CellBuffer {
 public:
  CellBuffer(int width = 0, int height = 0) { resize(width, height); }
  void resize(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }
  void clear(Style s = {});

  const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y * w_ + x)]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  // One character at a cell; outside the buffer nothing happens. A wide character that
  // does not fit before the right edge becomes a space.
  void put(int x, int y, char32_t cp, const Style& s);
  // A line of text from (x, y), at most `maxCols` columns (-1: to the right edge); returns
  // the columns written.
  int print(int x, int y, std::string_view utf8, const Style& s, int maxCols = -1);
  // Changes only the colours of a cell (its character stays).
  void setBg(int x, int y, Rgb bg);
  void setFg(int x, int y, Rgb fg);
  void fill(int x, int y, int w, int h, const Style& s);
  Cell& cell(int x, int y) { return cells_[static_cast<size_t>(y * w_ + x)]; }

  // The characters of a row, or of all rows joined by '\n', trailing blanks kept.
  std::string rowText(int y) const;
  std::string text() const;

 private:
  void split(int x, int y);  // a wide character about to be half overwritten becomes blanks
  int w_ = 0, h_ = 0;
  std::vector<Cell> cells_;
};

enum class ColorMode { truecolor, palette256 };
// 24-bit colour when $COLORTERM says the terminal has it, else the 256-colour palette.
ColorMode colorModeFrom(const char* colorterm, const char* term);
// The nearest entry of the 6x6x6 cube or the grey ramp of the 256-colour palette (16-255).
int nearest256(Rgb c);
// The SGR sequence for a style, starting from all attributes off.
std::string sgr(const Style& s, ColorMode mode);

// What the terminal shows and what the next frame holds; present() writes the difference.
class Screen {
 public:
  explicit Screen(ColorMode mode) : mode_(mode) {}
  void resize(int width, int height);
  CellBuffer& next() { return next_; }
  // Everything is written again on the next present (after a resize, a resume or ^L).
  void invalidate() { full_ = true; }
  // The bytes that turn the shown frame into the next one; empty when nothing changed.
  std::string present();
  ColorMode mode() const { return mode_; }

 private:
  ColorMode mode_;
  CellBuffer shown_, next_;
  bool full_ = true;
};

}  // namespace tomeli::term
