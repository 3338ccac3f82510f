// The level pack: order.txt and the level files it lists, from the compiled-in content or
// from a folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/level_text.h"

namespace tomeli {

struct LevelPack {
  std::vector<LevelDesc> levels;    // in play order
  std::vector<Chapter> chapters;    // `first` indexes `levels`; empty when order.txt names none
  std::vector<std::string> errors;  // file:line:col: message
};

// An empty `dir` reads the content compiled into the binary.
LevelPack loadLevelPack(const std::string& dir = {});

// The level with the most cells (the first of them); the pack must not be empty.
const LevelDesc& largestLevel(const LevelPack& pack);

// Reads a text file of at most `maxBytes`; on failure says why in `error` ("path: ...").
std::optional<std::string> readTextFile(const std::string& path, size_t maxBytes, std::string& error);

// A compiled-in content file by its path below content/ ("text/labels.tsv").
std::optional<std::string_view> contentFile(std::string_view path);

}  // namespace tomeli
