#include "menus/services_links.h"

namespace tomeli {

thread_local pf::Ref<GameCenter> GameCenter::instance;

std::string storePageAddress() { return "https://play.google.com/store/apps/details?id=com.pavroth.tomeli"; }

void Share::start() {
  const pf::Services& s = world().services();
  path = "file://" + s.dataPath + "/" + s.rawFolderName + "/TOMELI.png";
  world().services().log(path);
}

void Share::ShareGame() {
  // Without the picture the share goes out with the text alone.
  std::string file = path;
  const std::string local = path.rfind("file://", 0) == 0 ? path.substr(7) : path;
  if (!world().services().fileExists(local)) file.clear();
  world().services().share("Download TOMELI on Play Store: " + storePageAddress(), file);
}

}  // namespace tomeli
