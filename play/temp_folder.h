// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes. Sessions that must not touch the player's save, tests and benchmarks use it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tomeli {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "tomeli") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }  // empty when it could not be made
  // Removes everything in it, keeping the folder.
  void clear() const {
    std::error_code ec;
    if (path_.empty()) return;
    for (std::filesystem::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
      std::filesystem::remove_all(it->path(), ec);
  }

 private:
  std::string path_;
};

}  // namespace tomeli
