/*
 * Parses the label table on the first lookup and keeps it for the rest of the run; label,
 * levelTitle and levelHeading all read that one map.
 */
#include "scenes/labels.h"

#include <sstream>
#include <vector>

#include "scenes/pack.h"

namespace tomeli {

namespace {
std::map<std::string, Languages> parseLabels(std::string_view text) {
  std::map<std::string, Languages> out;
  std::istringstream in{std::string(text)};
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    // Strips a Windows line ending, which would otherwise stay in the last language's text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cols;
    std::string cell;
    std::istringstream row(line);
    while (std::getline(row, cell, '\t')) cols.push_back(cell);
    // A row needs its key and twelve texts. Reading cells yields nothing after a final tab, so a
    // row with an empty last text counts one short and is skipped.
    if (cols.size() != 1 + kLanguageCount || cols[0].empty()) continue;
    out[cols[0]] = {cols[1], cols[2], cols[3], cols[4], cols[5], cols[6],
                    cols[7], cols[8], cols[9], cols[10], cols[11], cols[12]};
  }
  return out;
}
}  // namespace

const std::map<std::string, Languages>& labels() {
  // Without the file the map is empty, and labels show their keys.
  static const std::map<std::string, Languages> all = parseLabels(contentFile("text/labels.tsv").value_or(""));
  return all;
}

Languages label(const std::string& key) {
  auto it = labels().find(key);
  if (it != labels().end()) return it->second;
  return {key, key, key, key, key, key, key, key, key, key, key, key};
}

std::string levelTitle(const LevelDesc& level, int languageID) {
  auto it = labels().find("title:" + level.title);
  return it != labels().end() ? it->second.of(languageID) : level.title;
}

std::string levelHeading(const std::vector<LevelDesc>& levels, int levelID, int languageID) {
  if (levelID < 0 || levelID >= static_cast<int>(levels.size())) return {};
  return label("level").of(languageID) + " " + std::to_string(levelID + 1) + "/" + std::to_string(levels.size()) +
         "  " + levelTitle(levels[static_cast<size_t>(levelID)], languageID);
}

}  // namespace tomeli
