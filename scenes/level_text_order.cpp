// content/levels/order.txt: the play order, one level file name a line.
#include <algorithm>
#include <map>

#include "scenes/level_text.h"
#include "scenes/level_text_lines.h"

namespace tomeli {

LevelOrder parseLevelOrder(std::string_view text, std::string_view fileName) {
  using namespace lines;
  LevelOrder order;
  std::map<std::string, int, std::less<>> seen;
  auto error = [&](int line, int col, std::string message) {
    if (order.errors.size() < static_cast<size_t>(kMaxLevelErrors))
      order.errors.push_back({std::string(fileName), line, col, std::move(message)});
  };
  for (const Line& l : splitLines(text)) {
    std::vector<Word> ws = words(l.text, 0);
    if (ws.empty()) continue;
    std::string_view name = ws[0].text;
    int col = ws[0].col;
    bool plain = std::all_of(name.begin(), name.end(), [](char c) {
      return isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.';
    });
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
    }
  }
  if (order.files.empty() && order.errors.empty())
    error(1, 1, "no levels listed (expected one level file name per line)");
  return order;
}

}  // namespace tomeli
