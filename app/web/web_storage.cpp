#include "app/web/web_storage.h"

#include <dirent.h>
#include <unistd.h>

#include "app/web/js_bridge.h"
#include "progress/save_file.h"
#include "progress/save_record.h"

namespace tomeli::web {

namespace {
// Files of the save folder are a few hundred bytes; a record kept aside may be anything
// the browser held, so it is read up to far more than any save.
constexpr size_t kMaxStoredBytes = 1 << 20;
constexpr size_t kMaxAsideBytes = size_t{256} << 20;
}  // namespace

std::string WebStorage::keepAsideUnreadable(const std::string& name) {
  const std::string path = folder_ + "/" + name;
  FileRead f = readFileBounded(path, kMaxAsideBytes);
  // What cannot even be read is left where it is rather than lost.
  if (f.status != ReadStatus::ok) return {};
  if (f.bytes.size() <= kMaxSaveFileBytes && decodeSaveRecord(f.bytes.data(), f.bytes.size())) return {};
  std::string aside;
  for (int n = 1; n < 1000; ++n) {
    const std::string candidate = name + ".unreadable" + (n == 1 ? "" : "-" + std::to_string(n));
    if (readFileBounded(folder_ + "/" + candidate, 1).status == ReadStatus::missing) {
      aside = candidate;
      break;
    }
  }
  if (aside.empty() || !writeFileAtomically(folder_ + "/" + aside, f.bytes)) return {};
  stored_[aside] = f.bytes;
  tomeli_js_storage_put(aside.c_str(), f.bytes.data(), static_cast<int>(f.bytes.size()), 1);
  // The game starts from its starting values, as with any record it cannot read; its next
  // save takes the old name, and the copy aside stays as it was.
  ::unlink(path.c_str());
  stored_[name] = {};
  return aside;
}

int WebStorage::persist() { return scan(true); }
void WebStorage::rememberStored() { scan(false); }

int WebStorage::scan(bool send) {
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return 0;
  int sent = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // Dot entries, and the temporary files of a save being written.
    if (name.empty() || name[0] == '.' || name.find(".tmp.") != std::string::npos) continue;
    FileRead f = readFileBounded(folder_ + "/" + name, kMaxStoredBytes);
    if (f.status != ReadStatus::ok) continue;
    auto known = stored_.find(name);
    if (known != stored_.end() && known->second == f.bytes) continue;
    if (send) tomeli_js_storage_put(name.c_str(), f.bytes.data(), static_cast<int>(f.bytes.size()), 0);
    stored_[name] = std::move(f.bytes);
    ++sent;
  }
  ::closedir(dir);
  return sent;
}

}  // namespace tomeli::web
