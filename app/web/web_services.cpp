#include "app/web/web_services.h"

#include "app/web/js_bridge.h"
#include "app/window/desktop_services.h"

namespace tomeli::web {

void WebServices::haptic(pf::Haptic h) {
  Services::haptic(h);
  tomeli_js_haptic(static_cast<int>(h));
}

void WebServices::share(const std::string& text, const std::string& file) {
  // The picture attached is the page's own copy of the game's image, whatever path the
  // game names for it: a page cannot read files of the device.
  Services::share(text, file);
  tomeli_js_share(text.c_str());
}

void WebServices::openUrl(const std::string& url) {
  Services::openUrl(url);
  // Only web addresses leave the page, and never as a script.
  if (window::openableAddress(url)) tomeli_js_open(url.c_str());
}

}  // namespace tomeli::web
