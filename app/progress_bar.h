// The progress bar the command-line tool draws on a terminal during long runs.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>

namespace tomeli {

// "[#########.....................] 9/30"
inline std::string progressBar(size_t done, size_t total, size_t width = 30) {
  const size_t filled = total ? std::min(done, total) * width / total : width;
  return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " + std::to_string(done) + "/" +
         std::to_string(total);
}

}  // namespace tomeli
