// The platform services of a browser: haptics through the Vibration API, sharing through
// the Web Share API (else the clipboard, with a notice), links in a new tab without an
// opener, and notices on screen. Every request still reaches the engine's recording.
#pragma once
#include <functional>
#include <string>

#include "platform/services.h"

namespace tomeli::web {

class WebServices : public pf::Services {
 public:
  // Says something to the player on screen.
  std::function<void(const std::string&)> notice;

  void haptic(pf::Haptic h) override;
  void share(const std::string& text, const std::string& file) override;
  void openUrl(const std::string& url) override;
};

}  // namespace tomeli::web
