// The content/ folder (levels, level order, label table) compiled into the binary.
#pragma once
#include <string_view>
#include <vector>

namespace tomeli {

struct ContentFile {
  std::string_view path;  // relative to content/, e.g. "levels/first.lvl"
  std::string_view text;
};

const std::vector<ContentFile>& contentFiles();

}  // namespace tomeli
