/*
 * Converts between local paths and file addresses, and shares the game with a picture.
 * Share::start builds the encoded picture address, and ShareGame decodes it again to test that the
 * file exists before passing the address on. ShareGame therefore relies on start having run.
 */
#include "menus/services_links.h"

namespace tomeli {

thread_local pf::Ref<GameCenter> GameCenter::instance;

std::string storePageAddress() { return "https://play.google.com/store/apps/details?id=com.pavroth.tomeli"; }

namespace {

bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string fileAddress(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "file://";
  // Unsigned, so that a byte above 127 still gives table indexes from 0 to 15 below; a space,
  // 0x20, becomes %20.
  for (unsigned char c : path) {
    if (unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string localPathOf(const std::string& address) {
  // Text without the prefix is taken as a plain path and returned unchanged.
  if (address.rfind("file://", 0) != 0) return address;
  std::string out;
  for (size_t i = 7; i < address.size(); ++i) {
    // Both digits must lie inside the string. A percent sign without two hex digits after it, as
    // in "50%", is copied as it is.
    const int hi = i + 2 < address.size() ? hexValue(address[i + 1]) : -1;
    const int lo = hi >= 0 ? hexValue(address[i + 2]) : -1;
    if (address[i] == '%' && lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += address[i];
    }
  }
  return out;
}

void Share::start() {
  const pf::Services& s = world().services();
  path = fileAddress(s.dataPath + "/" + s.rawFolderName + "/TOMELI.png");
  world().services().log(path);
}

void Share::ShareGame() {
  // Without the picture the share goes out with the text alone.
  std::string file = path;
  // The existence check gets the decoded path, while the share gets the encoded address.
  const std::string local = localPathOf(path);
  if (!world().services().fileExists(local)) file.clear();
  world().services().share("Download TOMELI on Play Store: " + storePageAddress(), file);
}

}  // namespace tomeli
