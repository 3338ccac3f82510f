// Reading hand-written text files: lines, blank-separated words, quoting for messages, and
// numbers and colours read alike in every locale. Internal to the level and order parsers.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/level_text.h"

namespace tomeli::lines {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isLetter(char c) { return isLower(c) || isUpper(c); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isGraph(char c) { return c > ' ' && c < 127; }  // false for bytes above 127 too
inline char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string escaped(char c) {
  if (isGraph(c) || c == ' ') return std::string(1, c);
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
  return buf;
}

// Junk bytes must not reach a terminal raw, and a megabyte-long word not a message whole.
inline std::string quoted(std::string_view s) {
  std::string out = "'";
  for (size_t i = 0; i < s.size() && i < 40; ++i) out += escaped(s[i]);
  return out + (s.size() > 40 ? "...'" : "'");
}
inline std::string quoted(char c) { return c == '\t' ? "a tab" : quoted(std::string_view(&c, 1)); }
inline std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
inline std::string plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

struct Line {
  int number;
  std::string_view text;
};

// CRLF and a missing final newline are fine; a byte-order mark some editors write is skipped.
inline std::vector<Line> splitLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Line> lines;
  for (int number = 1; !text.empty(); ++number) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({number, line});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

inline size_t skipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && isBlank(s[i])) ++i;
  return i;
}
inline std::string_view trimRight(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

struct Word {
  std::string_view text;
  int col;  // 1-based
};

// Blank-separated words of s from `from` on; a word that starts with '#' opens a comment.
inline std::vector<Word> words(std::string_view s, size_t from, int colOffset = 0) {
  std::vector<Word> out;
  for (size_t i = skipBlanks(s, from); i < s.size() && s[i] != '#';) {
    size_t j = i;
    while (j < s.size() && !isBlank(s[j])) ++j;
    out.push_back({s.substr(i, j - i), static_cast<int>(i) + 1 + colOffset});
    i = skipBlanks(s, j);
  }
  return out;
}

// The value of "key: value". A '#' standing alone between blanks opens a comment; glued to
// text it is text, so "#rrggbb" colours and titles such as "Room #2" keep theirs.
inline std::string_view headerValue(std::string_view line, size_t from, int& col) {
  size_t start = skipBlanks(line, from), end = line.size();
  for (size_t i = start; i < line.size(); ++i) {
    if (line[i] == '#' && (i == start || isBlank(line[i - 1])) &&
        (i + 1 == line.size() || isBlank(line[i + 1]))) {
      end = i;
      break;
    }
  }
  col = static_cast<int>(start) + 1;
  return start < end ? trimRight(line.substr(start, end - start)) : std::string_view();
}

inline int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  c = toLower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

inline std::optional<LevelColor> parseColor(std::string_view v) {
  if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return std::nullopt;
  float ch[4] = {0, 0, 0, 1};
  for (size_t i = 1, k = 0; i < v.size(); i += 2, ++k) {
    int hi = hexDigit(v[i]), lo = hexDigit(v[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return LevelColor{ch[0], ch[1], ch[2], ch[3]};
}

// Plain decimals only ("0.1", "-2", "3."), read alike in every locale.
inline std::optional<float> parseNumber(std::string_view v) {
  size_t i = 0;
  bool negative = false, dot = false;
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) negative = v[i++] == '-';
  double value = 0, scale = 1;
  int digits = 0;
  for (; i < v.size(); ++i) {
    if (v[i] == '.' && !dot) {
      dot = true;
    } else if (isDigit(v[i]) && digits < 12) {
      ++digits;
      if (dot) value += (v[i] - '0') * (scale /= 10);
      else value = value * 10 + (v[i] - '0');
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  return static_cast<float>(negative ? -value : value);
}

inline std::optional<int> parseCount(std::string_view v) {
  if (v.empty() || v.size() > 4) return std::nullopt;
  int n = 0;
  for (char c : v) {
    if (!isDigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n > 0 ? std::optional<int>(n) : std::nullopt;
}

}  // namespace tomeli::lines
