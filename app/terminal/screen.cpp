/*
 * Turns text and styled cells into the bytes that bring a terminal up to date. The text helpers
 * decode UTF-8 and measure it in columns, and CellBuffer uses the same widths to place characters.
 * A wide character takes two cells, a left one of width 2 that holds the glyph and a right one of
 * width 0, and writes through put() keep such pairs whole. Screen compares the next buffer with
 * the one last shown and emits only the differences, styled through sgr(). Because present()
 * records its frame as shown, its output has to reach the terminal in call order.
 */
#include "app/terminal/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tomeli::term {

// Interpolates in float because the channel difference may be negative: from 200 to 100 at t =
// 0.25 gives 175. Clamping t keeps the result between the two colours, so the cast to uint8_t
// can't overflow.
Rgb mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto m = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(
        std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// The weights add up to 1, so the result runs from 0 for black to 1 for white. They are applied to
// the stored channel values directly, without undoing gamma.
float luminance(Rgb c) { return (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) / 255.0f; }

Style withFg(Style s, Rgb fg) {
  s.fg = fg;
  // sgr() ignores a colour whose flag is off, so the flag has to be set along with the value.
  s.fgSet = true;
  return s;
}

Style withBg(Style s, Rgb bg) {
  s.bg = bg;
  s.bgSet = true;
  return s;
}

// ---- text ----

int codepointWidth(char32_t cp) {
  // Zero width makes put() and print() skip control characters, so an Esc or newline inside a text
  // never lands in a cell.
  if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return 0;
  struct Range {
    char32_t lo, hi;
  };
  static const Range combining[] = {{0x0300, 0x036f}, {0x0483, 0x0489}, {0x0591, 0x05bd}, {0x0610, 0x061a},
                                    {0x064b, 0x065f}, {0x1ab0, 0x1aff}, {0x1dc0, 0x1dff}, {0x200b, 0x200f},
                                    {0x20d0, 0x20ff}, {0xfe00, 0xfe0f}, {0xfe20, 0xfe2f}};
  // A cell holds a single code point, so combining marks are dropped when printed, not joined to
  // the letter before.
  for (const Range& r : combining)
    if (cp >= r.lo && cp <= r.hi) return 0;
  static const Range wide[] = {
      {0x1100, 0x115f}, {0x231a, 0x231b}, {0x2329, 0x232a},   {0x2e80, 0x303e},   {0x3041, 0x33ff},  {0x3400, 0x4dbf},
      {0x4e00, 0x9fff}, {0xa000, 0xa4cf}, {0xa960, 0xa97f},   {0xac00, 0xd7a3},   {0xf900, 0xfaff},  {0xfe30, 0xfe4f},
      {0xff00, 0xff60}, {0xffe0, 0xffe6}, {0x1f300, 0x1f64f}, {0x1f900, 0x1f9ff}, {0x20000, 0x3fffd}};
  for (const Range& r : wide)
    if (cp >= r.lo && cp <= r.hi) return 2;
  return 1;
}

// Needs pos < s.size(). Moves pos by at least one byte even on bad input, so loops over a string
// end; malformed bytes come back as U+FFFD.
char32_t nextCodepoint(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(pos);
  // Number of continuation bytes announced by the lead byte: 0xe2 >> 4 is 0xe, so two follow. A
  // stray continuation byte gives -1.
  const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
  if (extra == 0) {
    ++pos;
    return c;
  }
  if (extra < 0 || pos + static_cast<size_t>(extra) >= s.size()) {
    ++pos;
    return 0xfffd;
  }
  char32_t cp = extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
  for (int i = 1; i <= extra; ++i) {
    const unsigned char d = byte(pos + static_cast<size_t>(i));
    // Skips just the lead byte, so a good character after a broken one survives: 0xc3 followed by
    // 'A' yields U+FFFD, then 'A'.
    if ((d & 0xc0) != 0x80) {
      ++pos;
      return 0xfffd;
    }
    cp = (cp << 6) | (d & 0x3f);
  }
  pos += static_cast<size_t>(extra) + 1;
  // Overlong forms and surrogates are not characters.
  static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
  // pos is already past the whole sequence here, so an overlong form such as 0xc0 0x80 counts as
  // one bad character, not two.
  if (cp < least[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0xfffd;
  return cp;
}

int textWidth(std::string_view s) {
  int w = 0;
  for (size_t i = 0; i < s.size();) w += codepointWidth(nextCodepoint(s, i));
  return w;
}

std::string fitWidth(std::string_view s, int cols) {
  if (cols <= 0) return {};
  if (textWidth(s) <= cols) return std::string(s);
  std::string out;
  int w = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const int cw = codepointWidth(nextCodepoint(s, i));
    // One column is kept for the ellipsis: "abcdef" in 4 columns becomes "abc…".
    if (w + cw > cols - 1) break;
    out.append(s.substr(start, i - start));
    w += cw;
  }
  return out + "…";
}

std::vector<std::string> wrapText(std::string_view s, int cols) {
  std::vector<std::string> lines;
  if (cols <= 0) return lines;
  size_t paraStart = 0;
  // The <= lets an empty text, or one ending in a newline, still yield a last empty line.
  while (paraStart <= s.size()) {
    size_t paraEnd = s.find('\n', paraStart);
    if (paraEnd == std::string_view::npos) paraEnd = s.size();
    std::string_view para = s.substr(paraStart, paraEnd - paraStart);
    std::string line;
    int lineW = 0;
    size_t i = 0;
    while (i < para.size()) {
      // One word: up to the next space, or one wide character (CJK breaks anywhere).
      size_t j = i;
      std::string word;
      int wordW = 0;
      while (j < para.size() && para[j] != ' ') {
        size_t k = j;
        const int cw = codepointWidth(nextCodepoint(para, k));
        if (cw == 2 && !word.empty()) break;
        word.append(para.substr(j, k - j));
        wordW += cw;
        j = k;
        if (cw == 2) break;
      }
      const bool spaceAfter = j < para.size() && para[j] == ' ';
      // "hello world" in 10 columns: "hello " takes 6, and 6 + 5 is over 10, so "hello" is pushed
      // and "world" starts the next line. Testing lineW avoids pushing an empty line before an
      // overlong first word.
      if (lineW > 0 && lineW + wordW > cols) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line.clear();
        lineW = 0;
      }
      // A word wider than a line is cut where the line ends.
      while (wordW > cols) {
        // A 10-letter word in 4 columns gives two full lines, and its last 2 letters stay in word
        // so that more text can follow them.
        std::string head;
        int headW = 0;
        size_t k = 0;
        while (k < word.size()) {
          size_t n = k;
          const int cw = codepointWidth(nextCodepoint(word, n));
          if (headW + cw > cols) break;
          head.append(word, k, n - k);
          headW += cw;
          k = n;
        }
        // Nothing was cut, so going round again would never end; the character is left wider than
        // the line.
        if (k == 0) break;  // a wide character in a one-column line
        lines.push_back(head);
        word.erase(0, k);
        wordW -= headW;
      }
      line += word;
      lineW += wordW;
      i = j;
      if (spaceAfter) {
        // Spaces at the start of a line or beyond its last column are swallowed.
        if (lineW > 0 && lineW < cols) {
          line += ' ';
          ++lineW;
        }
        ++i;
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    paraStart = paraEnd + 1;
  }
  return lines;
}

// ---- cells ----

void CellBuffer::resize(int width, int height) {
  w_ = std::max(0, width);
  h_ = std::max(0, height);
  cells_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), Cell{});
}

void CellBuffer::clear(Style s) {
  Cell blank;
  blank.style = s;
  std::fill(cells_.begin(), cells_.end(), blank);
}

// Called before a cell is overwritten: if it is half of a wide character, the other half becomes a
// plain space in its old style.
void CellBuffer::split(int x, int y) {
  Cell& c = cell(x, y);
  if (c.width == 0 && x > 0) {
    Cell& lead = cell(x - 1, y);
    lead.glyph[0] = ' ';
    lead.len = 1;
    lead.width = 1;
  } else if (c.width == 2 && x + 1 < w_) {
    Cell& tail = cell(x + 1, y);
    tail.glyph[0] = ' ';
    tail.len = 1;
    tail.width = 1;
  }
}

void CellBuffer::put(int x, int y, char32_t cp, const Style& s) {
  if (!inside(x, y)) return;
  int width = codepointWidth(cp);
  if (width == 0) return;
  // A wide character has no room for its right half in the last column, so a space stands in for
  // it.
  if (width == 2 && x + 1 >= w_) cp = ' ', width = 1;
  split(x, y);
  // The right half may land on the left cell of another wide character, whose own right cell would
  // otherwise be orphaned.
  if (width == 2) split(x + 1, y);
  Cell& c = cell(x, y);
  c.style = s;
  c.width = static_cast<uint8_t>(width);
  // UTF-8 encoding of the code point.
  char* g = c.glyph;
  if (cp < 0x80) {
    g[0] = static_cast<char>(cp);
    c.len = 1;
  } else if (cp < 0x800) {
    // For é, 0xe9: the top bits give 0xc3 and the low six give 0xa9.
    g[0] = static_cast<char>(0xc0 | (cp >> 6));
    g[1] = static_cast<char>(0x80 | (cp & 0x3f));
    c.len = 2;
  } else if (cp < 0x10000) {
    g[0] = static_cast<char>(0xe0 | (cp >> 12));
    g[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    g[2] = static_cast<char>(0x80 | (cp & 0x3f));
    c.len = 3;
  } else {
    g[0] = static_cast<char>(0xf0 | (cp >> 18));
    g[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    g[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    g[3] = static_cast<char>(0x80 | (cp & 0x3f));
    c.len = 4;
  }
  if (width == 2) {
    Cell& tail = cell(x + 1, y);
    tail.style = s;
    tail.width = 0;
    tail.len = 0;
  }
}

// A negative maxCols means up to the right edge. The returned columns include those that put()
// clipped outside the buffer.
int CellBuffer::print(int x, int y, std::string_view utf8, const Style& s, int maxCols) {
  if (maxCols < 0) maxCols = w_ - x;
  int used = 0;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = nextCodepoint(utf8, i);
    const int cw = codepointWidth(cp);
    if (cw == 0) continue;
    if (used + cw > maxCols) break;
    put(x + used, y, cp, s);
    used += cw;
  }
  return used;
}

// Keeps the glyph. present() takes a wide character's style from its left cell, so that is the one
// to recolour.
void CellBuffer::setBg(int x, int y, Rgb bg) {
  if (!inside(x, y)) return;
  cell(x, y).style = withBg(cell(x, y).style, bg);
}

void CellBuffer::setFg(int x, int y, Rgb fg) {
  if (!inside(x, y)) return;
  cell(x, y).style = withFg(cell(x, y).style, fg);
}

void CellBuffer::fill(int x, int y, int w, int h, const Style& s) {
  for (int row = std::max(0, y); row < std::min(h_, y + h); ++row)
    for (int col = std::max(0, x); col < std::min(w_, x + w); ++col) put(col, row, ' ', s);
}

std::string CellBuffer::rowText(int y) const {
  std::string out;
  if (y < 0 || y >= h_) return out;
  for (int x = 0; x < w_; ++x) out.append(at(x, y).text());
  return out;
}

std::string CellBuffer::text() const {
  std::string out;
  for (int y = 0; y < h_; ++y) out += rowText(y) + "\n";
  return out;
}

// ---- colour output ----

ColorMode colorModeFrom(const char* colorterm, const char* term) {
  // Either variable may be unset, and strstr() must not get a null pointer.
  auto has = [](const char* s, const char* what) { return s && std::strstr(s, what); };
  if (has(colorterm, "truecolor") || has(colorterm, "24bit")) return ColorMode::truecolor;
  if (has(term, "direct")) return ColorMode::truecolor;
  return ColorMode::palette256;
}

int nearest256(Rgb c) {
  // Cube levels 0, 95, 135, 175, 215, 255; greys 8, 18, ..., 238.
  static const int levels[] = {0, 95, 135, 175, 215, 255};
  // Ties go to the lower level: 115 lies midway between 95 and 135 and picks 95.
  auto cubeIndex = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(levels[i] - v) < std::abs(levels[best] - v)) best = i;
    return best;
  };
  const int ri = cubeIndex(c.r), gi = cubeIndex(c.g), bi = cubeIndex(c.b);
  auto dist = [&](int r, int g, int b) {
    const int dr = r - c.r, dg = g - c.g, db = b - c.b;
    return dr * dr + dg * dg + db * db;
  };
  const int cube = 16 + 36 * ri + 6 * gi + bi;
  const int cubeDist = dist(levels[ri], levels[gi], levels[bi]);
  const int mean = (c.r + c.g + c.b) / 3;
  // Adding 5 rounds to the nearest grey step: a mean of 128 gives 125 / 10 = 12, which is grey
  // 128.
  int grey = std::clamp((mean - 8 + 5) / 10, 0, 23);
  const int greyValue = 8 + 10 * grey;
  // Grey wins only when strictly closer, so pure black stays at cube entry 16 and white at 231.
  return dist(greyValue, greyValue, greyValue) < cubeDist ? 232 + grey : cube;
}

std::string sgr(const Style& s, ColorMode mode) {
  // Starting with 0 clears earlier attributes, so each sequence describes the whole style and an
  // unset colour falls back to the terminal's default.
  std::string out = "\x1b[0";
  if (s.bold) out += ";1";
  if (s.dim) out += ";2";
  if (s.underline) out += ";4";
  auto colour = [&](bool set, Rgb c, const char* base) {
    if (!set) return;
    if (mode == ColorMode::truecolor)
      out +=
          std::string(";") + base + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
    else
      out += std::string(";") + base + ";5;" + std::to_string(nearest256(c));
  };
  colour(s.fgSet, s.fg, "38");
  colour(s.bgSet, s.bg, "48");
  return out + "m";
}

void Screen::resize(int width, int height) {
  if (width == next_.width() && height == next_.height()) return;
  next_.resize(width, height);
  shown_.resize(width, height);
  // shown_ no longer matches what the terminal displays, so the next present() clears and repaints
  // everything.
  full_ = true;
}

std::string Screen::present() {
  std::string out;
  const int w = next_.width(), h = next_.height();
  if (full_) out += "\x1b[0m\x1b[2J";
  // Where the terminal's cursor stands after the last write; -1 forces a first move. Neighbouring
  // changed cells then need no move between them.
  int cx = -1, cy = -1;
  bool styled = false;
  Style current;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w;) {
      const Cell& n = next_.at(x, y);
      if (!full_ && n == shown_.at(x, y)) {
        ++x;
        continue;
      }
      // The right half of a wide character is written with its left half.
      int lead = x;
      // If just the right half differs, the whole character is written again from its left cell.
      if (n.width == 0 && x > 0) lead = x - 1;
      const Cell& c = next_.at(lead, y);
      if (cx != lead || cy != y) out += "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(lead + 1) + "H";
      if (!styled || !(c.style == current)) {
        out += sgr(c.style, mode_);
        current = c.style;
        styled = true;
      }
      if (c.width == 0) {
        out += ' ';  // a right half without its left (cannot happen in a consistent buffer)
        cx = lead + 1;
      } else {
        out.append(c.text());
        cx = lead + c.width;
      }
      cy = y;
      x = cx;
    }
  }
  shown_ = next_;
  full_ = false;
  // Leaves the terminal in its default style for whatever is written next; an unchanged frame
  // yields an empty string.
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

}  // namespace tomeli::term
