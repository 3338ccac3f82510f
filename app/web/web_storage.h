// The save folder of the browser. The game reads and writes its save files in the page's
// memory file system exactly as on a desktop (the same code, so the same bytes); this keeps
// that folder's files in the browser's storage: read back before the game starts, and each
// file stored again whenever it changed.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tomeli::web {

class WebStorage {
 public:
  explicit WebStorage(std::string folder) : folder_(std::move(folder)) {}
  const std::string& folder() const { return folder_; }

  // At start, with the stored files in the folder: a file `name` that holds no readable
  // save record is kept aside under a name of its own (name.unreadable, .unreadable-2, ...),
  // stored before anything else, and never written over. Returns the name kept, or "".
  // What the folder holds once the stored files are read back: stored already.
  void rememberStored();
  std::string keepAsideUnreadable(const std::string& name);
  // Hands every file of the folder that changed since it was last stored to the browser.
  // Returns how many went.
  int persist();

 private:
  int scan(bool send);
  std::string folder_;
  std::map<std::string, std::vector<uint8_t>> stored_;
};

}  // namespace tomeli::web
