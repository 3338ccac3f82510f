// The folder a front-end keeps the save (and the game's picture) in: the one given with
// --data, else the user's data folder; always absolute, so that an address built from it
// (the share's file:// address) is well formed whatever folder the game was started in.
#pragma once
#include <filesystem>
#include <string>

#include "progress/save_file.h"

namespace tomeli {

// Empty when none was given and there is no home folder.
inline std::string dataFolderFor(const std::string& given) {
  const std::string dir = given.empty() ? defaultPersistentDataFolder("tomeli") : given;
  if (dir.empty()) return dir;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  if (ec) return dir;
  p = p.lexically_normal();
  std::string out = p.string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace tomeli
