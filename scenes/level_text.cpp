// One pass over the lines fills the header, the legend and the grid rows; what needs the
// whole file (palette letters, symbols named by other pieces, door pairs, arms beside their
// rotator, enough blocks for the targets) is checked after it. Errors are collected, not
// thrown, so a designer sees every mistake of a file in one go.
#include "scenes/level_text.h"

#include <algorithm>

#include "scenes/level_text_lines.h"

namespace tomeli {
namespace {

using namespace lines;

// The legend's piece words. A new piece is one entry here (and one PieceKind). Argument
// codes: c palette letter, n name, t turn (cw|ccw), > the word "->", and R, C, P the legend
// symbol of a rotator, changer or path.
struct PieceRule {
  // The word as written in a legend entry. It is matched whole and case-sensitively, after words
  // of one letter have been taken as palette letters, so a piece word needs at least two
  // characters.
  const char* word;
  PieceKind kind;
  // Each character consumes one word of the entry, so "C>P" reads three words: a changer symbol,
  // "->" and a path symbol. An empty string means the piece takes no arguments.
  const char* args;
  // Shown in error messages, both for a wrong argument and in the list of known pieces.
  const char* usage;
};
constexpr PieceRule kPieceRules[] = {
    {"floor", PieceKind::floor, "", "floor"},
    {"obstacle", PieceKind::obstacle, "", "obstacle"},
    {"path", PieceKind::path, "c", "path <letter>"},
    {"door", PieceKind::door, "n", "door <name>"},
    {"rotator", PieceKind::rotator, "t", "rotator cw|ccw"},
    {"arm", PieceKind::arm, "R", "arm <rotator symbol>"},
    {"changer", PieceKind::changer, "c", "changer <letter>"},
    {"drop", PieceKind::drop, "C>P", "drop <changer symbol> -> <path symbol>"},
    {"cube", PieceKind::cube, "", "cube"},
};
// Indexed by the numeric value of a PieceKind, so the order here must be that of the enum. A kind
// added in the middle of the enum needs its name at the same place.
constexpr const char* kKindNames[] = {"floor", "obstacle", "block", "target", "path", "door",
                                      "rotator", "arm", "changer", "drop", "cube"};

// Starts with a comma because the caller has already written "a palette letter" in front of it.
std::string pieceWordList() {
  std::string list;
  for (const PieceRule& r : kPieceRules) list += std::string(", ") + r.usage;
  return list;
}

// What a block must reach cannot stand on an obstacle; a rotator's hub and a drop can.
bool fitsOnObstacle(PieceKind k) {
  return k == PieceKind::obstacle || k == PieceKind::rotator || k == PieceKind::drop;
}

// A colour of 0 means the piece has none; otherwise it is the lowercase palette letter, for a
// target too.
Piece piece(PieceKind kind, char color = 0) {
  Piece p;
  p.kind = kind;
  p.color = color;
  return p;
}

bool holds(const std::vector<Piece>& pieces, PieceKind kind) {
  for (const Piece& p : pieces)
    if (p.kind == kind) return true;
  return false;
}

// An entry with mistakes is stored as well, with ok false, so that grid cells using its symbol are
// not reported as unknown.
struct LegendEntry {
  int line = 0;
  bool ok = true;
  std::vector<Piece> pieces;  // floor or obstacle first, as on a Cell
};

// A palette letter written in the legend; the palette may come later in the header.
struct LetterUse { int line, col; char letter; };

// A legend symbol that a piece names: what it must hold, and how many grid cells must carry
// it (0 not counted here, 1 at least one, 2 exactly one).
struct SymbolUse { int line, col; char symbol; PieceKind need; int cells; };

// Good for one file only: run fills the members as it reads and moves the level and the errors out
// at the end. The rows are kept as views, so the text passed to run must stay alive until it
// returns.
class Parser {
 public:
  explicit Parser(std::string_view file) : file_(file) { level_.file = file_; }
  ParseResult run(std::string_view text);

 private:
  void error(int line, int col, std::string message);
  void headerLine(const Line& l, size_t start);
  void keyLine(const Line& l, size_t start);
  void keyValue(std::string_view name, std::string_view arg, std::string_view value, int line,
                int col, int keyCol);
  void legendLine(const Line& l, size_t start, size_t eq);
  bool legendPieces(const Line& l, size_t from, std::vector<Piece>& out);
  bool argument(char code, const Word& w, Piece& p, int line);
  void gridLine(const Line& l);
  void checkHeader();
  void readGrid();
  bool fillCell(char c, int line, int col, Cell& cell);
  void checkLevel();
  int cellLine(const Cell& c) const { return rowLines_[static_cast<size_t>(c.row)]; }

  std::string file_;
  LevelDesc level_;
  std::vector<LevelError> errors_;
  // Set by the first error beyond the limit, whose position is kept for the closing note. The
  // reading loops stop once they see it.
  bool more_ = false;
  int moreLine_ = 0, moreCol_ = 0;
  // A key that takes an argument is stored with it, as "color r", so two palette letters are two
  // keys and the same letter twice is a duplicate.
  std::map<std::string, int> keys_;  // key -> line it is on
  std::map<char, LegendEntry> legend_;
  std::vector<LetterUse> letters_;
  std::vector<SymbolUse> symbols_;
  // Tells whether a "symbol = pieces" line is welcome. Blank lines, comments and entries leave it
  // alone; any other header line clears it.
  bool inLegend_ = false;
  int gridLine_ = 0;  // the "grid:" line, 0 until seen
  std::vector<Line> rows_;
  // Indexed by Cell::row, so that checks made after the grid is read can still point at a line of
  // the file.
  std::vector<int> rowLines_;
  bool gridEnded_ = false, trailingReported_ = false;
};

// Keeps the first kMaxLevelErrors errors. The next one is dropped except for its position, and
// later ones leave no trace.
void Parser::error(int line, int col, std::string message) {
  if (errors_.size() < static_cast<size_t>(kMaxLevelErrors)) {
    errors_.push_back({file_, line, col, std::move(message)});
  } else if (!more_) {
    more_ = true;
    moreLine_ = line;
    moreCol_ = col;
  }
}

// Reads lines until the error limit is hit, then makes the checks that need the whole file. The
// result holds either a level or at least one error, not both.
ParseResult Parser::run(std::string_view text) {
  // Comments and blank lines do not count, so a file of comments alone gets one error about being
  // empty instead of a list of missing keys.
  bool anything = false;
  for (const Line& l : splitLines(text)) {
    if (more_) break;
    // Once "grid:" has been seen every line goes to gridLine unstripped, because there a leading
    // '#' is an obstacle and a leading blank is a bad cell.
    if (gridLine_) {
      gridLine(l);
      continue;
    }
    size_t start = skipBlanks(l.text, 0);
    if (start == l.text.size()) continue;
    if (l.text[start] == '#') {
      // "# = ..." in the legend is a symbol mistake, not a comment.
      size_t eq = skipBlanks(l.text, start + 1);
      // The '=' must be followed by a blank or the end of the line: "# = door a" is reported,
      // while "# == doors ==" remains a comment.
      if (inLegend_ && eq < l.text.size() && l.text[eq] == '=' &&
          (eq + 1 == l.text.size() || isBlank(l.text[eq + 1])))
        error(l.number, static_cast<int>(start) + 1,
              "'#' is the obstacle and cannot be a legend symbol (use a digit or another sign)");
      continue;
    }
    anything = true;
    headerLine(l, start);
  }
  if (!anything) {
    error(1, 1, "empty level file (expected 'title:', 'par:', 'base:', 'connector:', "
                "'color <letter>:' lines and a 'grid:' section)");
  } else {
    // The order matters. checkHeader can tell which letters and symbols exist only now that all
    // lines are read, and checkLevel looks up neighbours by index, which needs the full rectangle
    // of cells that readGrid builds only from a sound grid.
    checkHeader();
    readGrid();
    if (errors_.empty()) checkLevel();
  }
  // The late checks find errors out of file order. The stable sort puts them in reading order and
  // leaves errors at the same position, such as several missing keys at 1:1, in the order they
  // were found.
  std::stable_sort(errors_.begin(), errors_.end(), [](const LevelError& a, const LevelError& b) {
    return a.line != b.line ? a.line < b.line : a.col < b.col;
  });
  // Added after the sort so that it stays last, even though errors listed before it may lie
  // further down the file.
  if (more_)
    errors_.push_back({file_, moreLine_, moreCol_,
                       "too many errors; only the first " + std::to_string(kMaxLevelErrors) +
                           " are listed"});
  ParseResult result;
  if (errors_.empty()) result.level = std::move(level_);
  result.errors = std::move(errors_);
  return result;
}

void Parser::headerLine(const Line& l, size_t start) {
  // A legend entry is recognised by a single character followed by '=', with or without blanks
  // between. In "1 = door a" the character after '1' and the blank is '='; in "par: 3" the one
  // after 'p' is 'a', so it goes on to keyLine.
  size_t eq = skipBlanks(l.text, start + 1);
  if (eq < l.text.size() && l.text[eq] == '=') {
    if (inLegend_) legendLine(l, start, eq);
    else error(l.number, static_cast<int>(start) + 1,
               "legend entry outside the 'legend:' section (expected 'key: value')");
    return;
  }
  // Any line that is not an entry ends the legend. keyLine sets the flag again if the line is
  // itself a "legend:" key.
  inLegend_ = false;
  keyLine(l, start);
}

// Splits a line into key, argument and value, and rejects unknown, incomplete and repeated keys
// before keyValue looks at the value.
void Parser::keyLine(const Line& l, size_t start) {
  std::string_view t = l.text;
  int keyCol = static_cast<int>(start) + 1;
  // The first colon ends the key, so a value may hold more of them: "title: Part 2: Up" has the
  // key "title" and keeps the second colon in its value.
  size_t colon = t.find(':', start);
  if (colon == std::string_view::npos) {
    error(l.number, keyCol, "expected 'key: value', a '#' comment or a blank line, not " +
                                quoted(trimRight(t.substr(start))));
    return;
  }
  std::string_view key = trimRight(t.substr(start, colon - start));
  size_t gap = 0;
  while (gap < key.size() && !isBlank(key[gap])) ++gap;
  // For "color r" the gap is 5, which gives the name "color" and the argument "r". With no blank
  // in the key the gap is its full length and the argument is empty.
  std::string_view name = key.substr(0, gap), arg = key.substr(skipBlanks(key, gap));
  static constexpr const char* kKeys[] = {"title", "par",   "style", "hands",  "base",
                                          "connector", "color", "set", "legend", "grid"};
  if (std::find(std::begin(kKeys), std::end(kKeys), name) == std::end(kKeys)) {
    error(l.number, keyCol,
          "unknown key " + quoted(key) + " (expected title, par, style, hands, base, connector, "
                                         "color <letter>, set <name>, legend or grid)");
    return;
  }
  bool takesArg = name == "color" || name == "set";
  if (takesArg && arg.empty()) {
    error(l.number, keyCol,
          name == "color" ? "'color' needs a palette letter (expected 'color <letter>: #rrggbb')"
                          : "'set' needs a setting name (expected 'set <name>: <number>')");
    return;
  }
  if (!takesArg && !arg.empty()) {
    error(l.number, keyCol, "unknown key " + quoted(key) + " (expected '" + std::string(name) + ":')");
    return;
  }
  std::string id(key.substr(0, gap));
  // Joined with exactly one blank, so "color   r" and "color r" count as the same key.
  if (takesArg) id += " " + std::string(arg);
  // Recorded before the value is checked: a key with a bad value gets its own error but is not
  // reported as missing too. The value of a duplicate is not read at all.
  auto [first, fresh] = keys_.emplace(id, l.number);
  if (!fresh) {
    error(l.number, keyCol,
          "duplicate key " + quoted(id) + " (first on line " + std::to_string(first->second) + ")");
    if (name == "legend") inLegend_ = true;  // so its entries are not reported a second time
    return;
  }
  int col = 0;
  // headerValue also fills in the column where the value starts, which is used to place errors
  // about the value.
  std::string_view value = headerValue(t, colon + 1, col);
  keyValue(name, arg, value, l.number, col, keyCol);
}

// Checks one value and stores it in the level. A bad value leaves the level's field untouched, and
// since it also records an error, that level is not returned.
void Parser::keyValue(std::string_view name, std::string_view arg, std::string_view value,
                      int line, int col, int keyCol) {
  auto bad = [&](const std::string& what) {
    error(line, col, "bad " + std::string(name) + " " + quoted(value) + " (expected " + what + ")");
  };
  if (name == "title") {
    if (value.empty()) error(line, col, "empty title (expected the level's name after 'title:')");
    else if (std::any_of(value.begin(), value.end(),
                         [](char c) { return (static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 127; }))
      bad("printable text");
    else level_.title = value;
  } else if (name == "par") {
    if (auto n = parseCount(value)) level_.par = *n;
    else bad("the fewest swipes that clear the level, a whole number from 1 to 9999");
  } else if (name == "style") {
    if (value == "slide") level_.style = LevelStyle::slide;
    else if (value == "scale") level_.style = LevelStyle::scale;
    else bad("slide or scale");
  } else if (name == "hands") {
    // The column offset makes each word's position count from the start of the file's line, not
    // from the start of the value.
    std::vector<Word> hands = words(value, 0, col - 1);
    if (hands.empty()) bad("right, up, both, or none");
    for (const Word& w : hands) {
      // For every word but "right" this refers to handUp, even for "none" or a misspelt word. The
      // tests below must come before the assignment so that those words neither read nor set it.
      bool& flag = w.text == "right" ? level_.handRight : level_.handUp;
      if ((w.text != "right" && w.text != "up" && w.text != "none") ||
          (w.text == "none" && hands.size() > 1))
        error(line, w.col, "bad hand " + quoted(w.text) + " (expected right, up, both, or none alone)");
      else if (w.text != "none" && flag)
        error(line, w.col, "hand " + quoted(w.text) + " given twice");
      else if (w.text != "none") flag = true;
    }
  } else if (name == "base" || name == "connector" || name == "color") {
    std::optional<LevelColor> color = parseColor(value);
    if (!color) bad("a colour #rrggbb or #rrggbbaa");
    if (name == "color" && (arg.size() != 1 || !isLower(arg[0]))) {
      // The six columns skip "color ", so the error points at the letter and not at the key. A bad
      // colour on the same line is reported separately.
      error(line, keyCol + 6, "bad palette letter " + quoted(arg) +
                                  " (expected one lowercase letter; its uppercase is its target)");
    } else if (color) {
      (name == "base" ? level_.base : name == "connector" ? level_.connector
                                                           : level_.palette[arg[0]]) = *color;
    }
  } else if (name == "set") {
    const std::vector<LevelSetting>& all = levelSettings();
    // The argument must match a setting's name exactly, including case; the same table supplies
    // the limits and the names listed in the error.
    auto s = std::find_if(all.begin(), all.end(), [&](const LevelSetting& x) { return arg == x.name; });
    if (s == all.end()) {
      std::string names;
      for (const LevelSetting& x : all) names += (names.empty() ? "" : ", ") + std::string(x.name);
      error(line, keyCol + 4, "unknown setting " + quoted(arg) + " (expected one of " + names + ")");
    } else if (auto v = parseNumber(value)) {
      // minExcluded makes the lower limit itself invalid: shakeDecay takes 1 but not 0, while
      // cubeTime takes 0. The upper limit is allowed for every setting.
      if (*v < s->min || (s->minExcluded && *v == s->min) || *v > s->max)
        error(line, col, std::string(s->name) + " " + quoted(value) + " is out of range (expected " +
                             (s->minExcluded ? "above " : "from ") + number(s->min) + " up to " +
                             number(s->max) + ")");
      else level_.settings[s->name] = *v;
    } else {
      error(line, col, std::string(s->name) + " " + quoted(value) +
                           " is not a number (expected a decimal such as 0.1)");
    }
  } else if (!value.empty()) {
    error(line, col, "'" + std::string(name) + ":' takes no value (expected " +
                         (name == "legend" ? "one '<symbol> = <pieces>' entry a line below it)"
                                           : "the grid rows on the lines below it)"));
  }
  // Set even if the key wrongly had a value, so that the entries or rows below are still read as
  // such and do not each cause an error of their own.
  if (name == "legend") inLegend_ = true;
  if (name == "grid") gridLine_ = line;
}

// Refuses symbols that already mean something in a grid, then stores the entry under its symbol.
// '#' does not get this far, since run handles lines that start with it.
void Parser::legendLine(const Line& l, size_t start, size_t eq) {
  char symbol = l.text[start];
  int line = l.number, col = static_cast<int>(start) + 1;
  if (isLetter(symbol)) {
    error(line, col, "legend symbol " + quoted(symbol) +
                         " is a letter (letters are palette blocks and targets; use a digit or a sign)");
  } else if (symbol == '.' || symbol == '-') {
    error(line, col, "legend symbol " + quoted(symbol) +
                         " is already a grid character ('.' floor, '-' nothing; use a digit or a sign)");
  } else if (!isGraph(symbol)) {
    error(line, col, "legend symbol " + quoted(symbol) + " is not a printable character");
  } else {
    LegendEntry entry;
    entry.line = line;
    entry.ok = legendPieces(l, eq + 1, entry.pieces);
    // emplace keeps the first definition when a symbol comes twice; the second is only reported,
    // with the line of the first.
    auto [first, fresh] = legend_.emplace(symbol, std::move(entry));
    if (!fresh)
      error(line, col, "legend symbol " + quoted(symbol) + " defined twice (first on line " +
                           std::to_string(first->second.line) + ")");
  }
}

// Reads the words after '=' into pieces and checks each new one against those before it. Returns
// false if anything was wrong. An unknown word or a bad argument ends the entry at once, a clash
// between pieces does not.
bool Parser::legendPieces(const Line& l, size_t from, std::vector<Piece>& out) {
  int line = l.number;
  std::vector<Word> ws = words(l.text, from);
  if (ws.empty()) {
    error(line, static_cast<int>(from) + 1, "empty legend entry (expected pieces after '=', such as 'r R' or 'path b')");
    return false;
  }
  // A broken entry names nothing: its letters and symbols would only repeat its error.
  size_t lettersBefore = letters_.size(), symbolsBefore = symbols_.size();
  // Cuts both lists back to their length before this entry, which drops what its earlier words had
  // added.
  auto broken = [&] {
    letters_.resize(lettersBefore);
    symbols_.resize(symbolsBefore);
    return false;
  };
  bool ok = true;
  // The index advances in the body, because a piece uses up its own word and one more for each
  // argument.
  for (size_t i = 0; i < ws.size();) {
    const Word& w = ws[i++];
    Piece p;
    if (w.text.size() == 1 && isLetter(w.text[0])) {
      // 'r' becomes a block and 'R' a target, both with the colour 'r'. Only the kind tells them
      // apart afterwards.
      p = piece(isLower(w.text[0]) ? PieceKind::block : PieceKind::target, toLower(w.text[0]));
      letters_.push_back({line, w.col, w.text[0]});
    } else {
      const PieceRule* rule = std::find_if(std::begin(kPieceRules), std::end(kPieceRules),
                                           [&](const PieceRule& r) { return w.text == r.word; });
      if (rule == std::end(kPieceRules)) {
        error(line, w.col, "unknown piece " + quoted(w.text) + " (expected a palette letter" +
                               pieceWordList() + ")");
        return broken();
      }
      p.kind = rule->kind;
      // For "drop 1 -> 2" the codes C, > and P take "1", "->" and "2" in turn. Running out of
      // words is reported at the piece word, a wrong argument at the argument itself.
      for (const char* code = rule->args; *code; ++code) {
        if (i == ws.size()) {
          error(line, w.col, std::string("'") + rule->word + "' is missing its " +
                                 (code == rule->args ? "argument" : "arguments") + " (expected " +
                                 rule->usage + ")");
          return broken();
        }
        const Word& a = ws[i++];
        if (!argument(*code, a, p, line)) {
          error(line, a.col, "bad argument " + quoted(a.text) + " to '" + rule->word +
                                 "' (expected " + rule->usage + ")");
          return broken();
        }
      }
    }
    std::string name = kKindNames[static_cast<int>(p.kind)];
    bool blockLike = p.kind == PieceKind::block || p.kind == PieceKind::cube;
    bool obstacle = holds(out, PieceKind::obstacle);
    std::string clash;
    // The first rule that matches gives the message, so a piece gets at most one clash error. Each
    // rule for a pair of kinds tests both orders, since the pieces of an entry may be written in
    // any order.
    if (blockLike && (holds(out, PieceKind::block) || holds(out, PieceKind::cube)))
      clash = "a cell holds at most one block or cube";
    else if (holds(out, p.kind))
      clash = "a cell holds at most one " + name;
    else if ((p.kind == PieceKind::floor && obstacle) ||
             (p.kind == PieceKind::obstacle && holds(out, PieceKind::floor)))
      clash = "a cell is floor or obstacle, not both";
    else if ((obstacle && !fitsOnObstacle(p.kind)) ||
             (p.kind == PieceKind::obstacle &&
              std::any_of(out.begin(), out.end(), [](const Piece& q) { return !fitsOnObstacle(q.kind); })))
      clash = "only a rotator or a drop can share a cell with an obstacle";
    else if ((p.kind == PieceKind::path && (holds(out, PieceKind::block) || holds(out, PieceKind::door))) ||
             ((p.kind == PieceKind::block || p.kind == PieceKind::door) && holds(out, PieceKind::path)))
      clash = "a path cannot share a cell with a block or a door: no block comes to rest on a path";
    // A hub is closed ground too: a door, a target or a block on it would put a block there.
    else if ((holds(out, PieceKind::rotator) && !fitsOnObstacle(p.kind) && p.kind != PieceKind::floor) ||
             (p.kind == PieceKind::rotator && std::any_of(out.begin(), out.end(), [](const Piece& q) {
                return !fitsOnObstacle(q.kind) && q.kind != PieceKind::floor;
              })))
      clash = "only an obstacle or a drop can share a cell with a rotator";
    // Goes on to the next word, so one entry can report several clashes. The clashing piece is
    // still added, and later pieces are compared with it too.
    if (!clash.empty()) {
      error(line, w.col, clash);
      ok = false;
    }
    out.push_back(std::move(p));
  }
  // Must be read before the ground pieces are erased below.
  bool obstacle = holds(out, PieceKind::obstacle);
  out.erase(std::remove_if(out.begin(), out.end(), [](const Piece& p) {
              return p.kind == PieceKind::floor || p.kind == PieceKind::obstacle;
            }), out.end());
  // Puts the ground first, wherever it was written, and supplies floor when none was named: "r R"
  // becomes floor, block, target, and "drop 1 -> 2 obstacle" becomes obstacle, drop.
  out.insert(out.begin(), piece(obstacle ? PieceKind::obstacle : PieceKind::floor));
  return ok;
}

// Checks one word against its code and stores it in the piece. On false the caller reports the
// error and gives up the entry.
bool Parser::argument(char code, const Word& w, Piece& p, int line) {
  std::string_view t = w.text;
  switch (code) {
    case 'c':
      if (t.size() != 1 || !isLower(t[0])) return false;
      p.color = t[0];
      // Only the form of the letter is checked here; whether the palette has it is left to
      // checkHeader.
      letters_.push_back({line, w.col, t[0]});
      return true;
    case 'n':
      // A door name is 1 to 20 letters, digits or underscores. Two doors are paired by having the
      // same name.
      if (t.empty() || t.size() > 20) return false;
      for (char c : t)
        if (!isLetter(c) && !isDigit(c) && c != '_') return false;
      p.name = t;
      return true;
    case 't':
      p.clockwise = t == "cw";
      return t == "cw" || t == "ccw";
    case '>':
      return t == "->";
    default: {  // a symbol: R, C or P
      if (t.size() != 1 || !isGraph(t[0])) return false;
      PieceKind need = code == 'R' ? PieceKind::rotator : code == 'C' ? PieceKind::changer : PieceKind::path;
      (p.ref ? p.ref2 : p.ref) = t[0];
      // The first symbol goes to ref and a second to ref2, so a drop has its changer in ref and
      // its path in ref2. A rotator gets 0 because checkLevel looks for it beside each arm, a
      // changer must be on exactly one cell, and a path may cover several.
      symbols_.push_back({line, w.col, t[0], need, code == 'R' ? 0 : code == 'C' ? 2 : 1});
      return true;
    }
  }
}

void Parser::gridLine(const Line& l) {
  // Blanks at the end of a row are dropped. Those at the start or inside are kept as cells, which
  // fillCell then reports.
  std::string_view row = trimRight(l.text);
  if (row.empty()) {
    // Blank lines between "grid:" and the first row are skipped; after a row, a blank line ends
    // the grid.
    gridEnded_ = !rows_.empty();
    return;
  }
  if (!gridEnded_) {
    rows_.push_back({l.number, row});
    return;
  }
  // After the grid only comments may follow; a blank-free line as wide as the grid is a
  // row cut off by a stray blank line, not a comment, and must not vanish silently.
  bool looksLikeRow = row.size() == rows_[0].text.size() &&
                      std::none_of(row.begin(), row.end(), isBlank);
  // In a grid 5 wide, "#...#" below the blank line is reported as a lost row although it starts
  // with '#', while "# end", also 5 wide, has a blank and passes as a comment. Only the first such
  // line is reported.
  if ((row[0] != '#' || looksLikeRow) && !trailingReported_) {
    trailingReported_ = true;
    error(l.number, 1, looksLikeRow
                           ? "grid row after a blank line (a blank line ends the grid; remove it)"
                           : "text after the grid (the grid is the last section; only comments may follow)");
  }
}

// Runs after the last line, so a palette letter or legend symbol may be used above the line that
// defines it.
void Parser::checkHeader() {
  for (const char* key : {"title", "par", "base", "connector"})
    if (!keys_.count(key)) error(1, 1, std::string("missing '") + key + ":'");
  if (std::none_of(keys_.begin(), keys_.end(), [](const auto& k) { return k.first.rfind("color ", 0) == 0; }))
    error(1, 1, "missing palette (expected at least one 'color <letter>: #rrggbb')");
  for (const LetterUse& u : letters_) {
    // The palette is keyed by lowercase letters, so a target's letter is looked up by its
    // lowercase form.
    char c = toLower(u.letter);
    if (!level_.palette.count(c))
      error(u.line, u.col, "palette letter " + quoted(c) + " is not defined (expected a line 'color " +
                               escaped(c) + ": #rrggbb')");
  }
  for (const SymbolUse& u : symbols_) {
    std::string need = kKindNames[static_cast<int>(u.need)];
    // A symbol must exist and hold the needed kind. An entry that already had errors is not tested
    // for the kind, as its list of pieces may be incomplete.
    auto it = legend_.find(u.symbol);
    if (it == legend_.end())
      error(u.line, u.col, quoted(u.symbol) + " is not a legend symbol (expected the symbol of a " + need + ")");
    else if (it->second.ok && !holds(it->second.pieces, u.need))
      error(u.line, u.col, "legend symbol " + quoted(u.symbol) + " holds no " + need +
                               " (expected the symbol of a " + need + ")");
  }
}

void Parser::readGrid() {
  if (!gridLine_) {
    error(1, 1, "missing 'grid:' section (the rows go below a 'grid:' line, as the last section)");
    return;
  }
  if (rows_.empty()) {
    error(gridLine_, 1, "empty grid (expected rows of '#', '.', '-', letters and legend symbols below 'grid:')");
    return;
  }
  // The first row sets the width that the others are compared with, so if the first is the wrong
  // one, the others are reported.
  size_t width = rows_[0].text.size();
  // Cleared by any mistake in the grid. From then on no more cells are stored, but the remaining
  // characters are still checked so that their errors are listed too.
  bool build = width <= static_cast<size_t>(kMaxGridSize) && rows_.size() <= static_cast<size_t>(kMaxGridSize);
  if (width > static_cast<size_t>(kMaxGridSize))
    error(rows_[0].number, kMaxGridSize + 1, "grid is " + std::to_string(width) +
                                                 " columns wide (at most 20: a slide is measured by a 20-unit ray)");
  if (rows_.size() > static_cast<size_t>(kMaxGridSize))
    error(rows_[kMaxGridSize].number, 1, "grid is " + std::to_string(rows_.size()) +
                                             " rows high (at most 20: a slide is measured by a 20-unit ray)");
  for (size_t r = 0; r < rows_.size() && !more_; ++r) {
    const Line& l = rows_[r];
    if (l.text.size() != width) {
      build = false;
      error(l.number, static_cast<int>(std::min(width, l.text.size())) + 1,
            "row has " + plural(l.text.size(), "cell") + ", expected " + std::to_string(width) +
                " like the first row (rows must all be the same length)");
    }
    // Pushed for every row read, including one of the wrong length, to stay in step with the row
    // index.
    rowLines_.push_back(l.number);
    for (size_t c = 0; c < l.text.size() && !more_; ++c) {
      Cell cell;
      cell.col = static_cast<int>(c);
      cell.row = static_cast<int>(r);
      if (!fillCell(l.text[c], l.number, static_cast<int>(c) + 1, cell)) build = false;
      // Cells are stored row by row, including those outside the board, which is the order cellAt
      // relies on.
      if (build) level_.cells.push_back(std::move(cell));
    }
  }
  if (!build) return;
  level_.cols = static_cast<int>(width);
  level_.rows = static_cast<int>(rows_.size());
}

// Turns one grid character into the pieces of its cell. Returns false, after reporting it, if the
// character means nothing in this file.
bool Parser::fillCell(char c, int line, int col, Cell& cell) {
  cell.symbol = c;
  // A '-' cell still takes its place in the grid, with no pieces, so that the index of every other
  // cell stays right.
  cell.onBoard = c != '-';
  if (c == '-') return true;
  if (c == '#' || c == '.') {
    cell.pieces = {piece(c == '#' ? PieceKind::obstacle : PieceKind::floor)};
    return true;
  }
  if (isLetter(c)) {
    char color = toLower(c);
    if (!level_.palette.count(color)) {
      error(line, col, "unknown grid character " + quoted(c) + ": no palette colour " + quoted(color) +
                           (isLower(c) ? "" : " for this target") + " (expected a line 'color " +
                           escaped(color) + ": #rrggbb')");
      return false;
    }
    // A letter alone stands for the piece on plain floor, with the ground first as in legend
    // entries.
    cell.pieces = {piece(PieceKind::floor), piece(isLower(c) ? PieceKind::block : PieceKind::target, color)};
    return true;
  }
  auto it = legend_.find(c);
  if (it == legend_.end()) {
    error(line, col, (isBlank(c) ? "blank in a grid row (use '-' for cells outside the board)"
                                 : "unknown grid character " + quoted(c) +
                                       " (expected '#', '.', '-', a palette letter or a legend symbol)"));
    return false;
  }
  // Each cell gets its own copy of the pieces, so two arms with the same symbol can later be given
  // different rotator positions.
  cell.pieces = it->second.pieces;
  return true;
}

// Runs only on a clean file, so a typo elsewhere does not surface here as a second error.
void Parser::checkLevel() {
  // The maps point into level_.cells, which must not grow or shrink while they are in use. Their
  // lists follow reading order, so errors fall on the later cells.
  std::map<char, std::vector<const Cell*>> blocks, targets, symbols;
  std::map<std::string, std::vector<const Cell*>> doors;
  for (const Cell& c : level_.cells) {
    symbols[c.symbol].push_back(&c);
    for (const Piece& p : c.pieces) {
      if (p.kind == PieceKind::block) blocks[p.color].push_back(&c);
      if (p.kind == PieceKind::target) targets[p.color].push_back(&c);
      if (p.kind == PieceKind::door) doors[p.name].push_back(&c);
    }
  }
  if (targets.empty())
    error(gridLine_, 1, "no targets (expected at least one uppercase letter; the level could never be cleared)");
  for (const auto& [color, cells] : targets) {
    // With three targets of a colour and two blocks, have is 2 and the error goes to cells[2], the
    // third target: the first one left without a block. Spare blocks are allowed.
    size_t have = blocks[color].size();
    if (have < cells.size())
      error(cellLine(*cells[have]), cells[have]->col + 1,
            plural(cells.size(), "target") + " of colour " + quoted(color) + " but " +
                plural(have, "block") + " (block colours never change, so every target needs its own block)");
  }
  for (const auto& [name, cells] : doors) {
    // A pair is exactly two cells. One cell alone is an error, and so is each cell from the third
    // on.
    if (cells.size() == 1)
      error(cellLine(*cells[0]), cells[0]->col + 1,
            "door " + quoted(name) + " has no partner (expected the name on exactly two cells)");
    for (size_t i = 2; i < cells.size(); ++i)
      error(cellLine(*cells[i]), cells[i]->col + 1,
            "door " + quoted(name) + " is on a third cell (expected exactly two; the pair is at " +
                std::to_string(cellLine(*cells[0])) + ":" + std::to_string(cells[0]->col + 1) + " and " +
                std::to_string(cellLine(*cells[1])) + ":" + std::to_string(cells[1]->col + 1) + ")");
  }
  for (Cell& c : level_.cells) {
    for (Piece& p : c.pieces) {
      if (p.kind != PieceKind::arm) continue;
      int found = 0;
      static constexpr int kSides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& side : kSides) {
        const Cell* n = level_.cellAt(c.col + side[0], c.row + side[1]);
        // Comparing symbols is enough, because checkHeader has made sure that this symbol holds a
        // rotator. The first match gives the arm its position, and counting goes on to find a
        // second.
        if (n && n->symbol == p.ref && ++found == 1) {
          p.refCol = n->col;
          p.refRow = n->row;
        }
      }
      // Two neighbours with the same symbol would leave it open which rotator the arm belongs to,
      // so only exactly one is accepted.
      if (found != 1)
        error(cellLine(c), c.col + 1,
              found == 0 ? "arm has no rotator " + quoted(p.ref) + " next to it (expected one left, right, above or below)"
                         : "arm is next to " + std::to_string(found) + " rotators " + quoted(p.ref) +
                               " (give each rotator its own symbol)");
    }
  }
  for (const SymbolUse& u : symbols_) {
    size_t n = symbols.count(u.symbol) ? symbols[u.symbol].size() : 0;
    std::string need = kKindNames[static_cast<int>(u.need)];
    // A changer on no cell or on two fails, a path fails only on none. Uses with a count of 0 pass
    // here. Each use is tested, so two drops naming the same missing changer give two errors.
    if ((u.cells == 1 && n == 0) || (u.cells == 2 && n != 1))
      error(u.line, u.col, need + " " + quoted(u.symbol) + " is on " + plural(n, "grid cell") +
                               (u.cells == 2 ? " (expected exactly one; give each " + need + " its own symbol)"
                                             : " (expected at least one)"));
  }
}

}  // namespace

const char* pieceKindName(PieceKind kind) { return kKindNames[static_cast<int>(kind)]; }

// Gives the first piece of the kind, or null if the cell has none. The pointer is valid only as
// long as the cell's pieces are not changed.
const Piece* Cell::find(PieceKind kind) const {
  for (const Piece& p : pieces)
    if (p.kind == kind) return &p;
  return nullptr;
}

// Returns null outside the grid, so callers can ask for neighbours of edge cells. A cell outside
// the board but within the grid is returned, with onBoard false.
const Cell* LevelDesc::cellAt(int col, int row) const {
  if (col < 0 || row < 0 || col >= cols || row >= rows) return nullptr;
  // Row by row from the top: with 5 columns, column 3 of row 2 is cell 13.
  return &cells[static_cast<size_t>(row * cols + col)];
}

std::string LevelError::text() const {
  // Line and column count from 1, in the "file:line:column: message" form that many editors can
  // jump to.
  return file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + message;
}

// A shake whose decay is 0 would never end.
const std::vector<LevelSetting>& levelSettings() {
  // Built on the first call and shared by all later ones, so references to it stay valid.
  static const std::vector<LevelSetting> settings = {
      {"shakeStrength", 0, 1, false},
      {"shakeDecay", 0, 1, true},
      {"punchSize", 0, 1, false},
      {"cubeTime", 0, 10, false},
  };
  return settings;
}

ParseResult parseLevel(std::string_view text, std::string_view fileName) {
  // A new Parser for each call, so nothing carries over from one file to the next.
  return Parser(fileName).run(text);
}
}  // namespace tomeli
