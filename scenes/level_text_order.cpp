// content/levels/order.txt: the play order, one level file name a line.
#include <algorithm>
#include <map>

#include "scenes/level_text.h"
#include "scenes/level_text_lines.h"

namespace tomeli {

// Reads the play order in one pass. Each line that is not blank or a comment either opens a
// chapter or names a level file, and a bad line adds an error and is dropped while reading goes
// on, so one run reports several mistakes. The checks that need the whole list come after the
// loop.
LevelOrder parseLevelOrder(std::string_view text, std::string_view fileName) {
  using namespace lines;
  LevelOrder order;
  // The transparent comparator lets find() take a string_view without building a string.
  std::map<std::string, int, std::less<>> seen;
  auto error = [&](int line, int col, std::string message) {
    if (order.errors.size() < static_cast<size_t>(kMaxLevelErrors))
      order.errors.push_back({std::string(fileName), line, col, std::move(message)});
  };
  // Line numbers start at 1, so 0 means no chapter is waiting.
  size_t chapterLine = 0;  // the line of the chapter still waiting for its first level
  for (const Line& l : splitLines(text)) {
    std::vector<Word> ws = words(l.text, 0);
    if (ws.empty()) continue;
    if (ws[0].text == "chapter:") {
      // "chapter: Title" opens a chapter at the next file listed.
      int valueCol = 0;
      // The column is 1-based, so minus 1 gives the offset of the word and plus 8 steps over
      // "chapter:". headerValue keeps a '#' glued to text, which words() would cut when it starts
      // a word.
      const std::string title(trimRight(headerValue(l.text, static_cast<size_t>(ws[0].col - 1) + 8, valueCol)));
      if (title.empty())
        error(l.number, ws[0].col, "chapter without a title (expected 'chapter: Title')");
      else if (chapterLine)
        error(l.number, ws[0].col, "chapter with no level (the chapter on line " + std::to_string(chapterLine) +
                                       " lists none)");
      else {
        // With two files accepted so far, first is 2, the index the next accepted file will get.
        order.chapters.push_back({title, order.files.size()});
        chapterLine = static_cast<size_t>(l.number);
      }
      continue;
    }
    std::string_view name = ws[0].text;
    int col = ws[0].col;
    bool plain = std::all_of(name.begin(), name.end(), [](char c) {
      return isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.';
    });
    // The first test that fails gives the line its only error. The length check must come before
    // substr, since size() - 4 would wrap around on a shorter name.
    if (ws.size() > 1)
      error(l.number, ws[1].col, "one file name per line (names contain no blanks)");
    else if (!plain)
      error(l.number, col, "bad file name " + quoted(name) +
                               " (expected letters, digits, '_', '-' and '.', no folders)");
    else if (name.size() < 4 || name.substr(name.size() - 4) != ".lvl")
      error(l.number, col, "bad file name " + quoted(name) + " (expected a name ending in '.lvl')");
    else if (name.size() == 4)
      error(l.number, col, "blank name (expected a name before '.lvl')");
    else if (auto it = seen.find(name); it != seen.end())
      error(l.number, col, quoted(name) + " is listed twice (first on line " + std::to_string(it->second) + ")");
    else {
      seen.emplace(std::string(name), l.number);
      order.files.emplace_back(name);
      // Only an accepted file ends the wait; a rejected name leaves the chapter pending.
      chapterLine = 0;
    }
  }
  if (chapterLine) error(static_cast<int>(chapterLine), 1, "chapter with no level after it");
  // The last two checks run only on an otherwise clean list, as a dropped line could itself be the
  // cause.
  if (!order.chapters.empty() && order.chapters.front().first != 0 && order.errors.empty())
    error(1, 1, "levels before the first chapter (start the list with a 'chapter:' line, or use none)");
  if (order.files.empty() && order.errors.empty())
    error(1, 1, "no levels listed (expected one level file name per line)");
  return order;
}

}  // namespace tomeli
