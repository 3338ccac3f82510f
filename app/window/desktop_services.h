// The platform services of a desktop: links open with the desktop's opener, sharing puts
// the text on the clipboard, and both still reach the engine's recording.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace tomeli::window {

class DesktopServices : public pf::Services {
 public:
  // The program that opens an address, and any arguments before it; the address is passed
  // after them as one argument of its own, never through a shell.
  std::vector<std::string> opener{"xdg-open"};
  // Puts a text on the clipboard; true when it got there.
  std::function<bool(const std::string&)> copyToClipboard;
  // Says something to the player on screen.
  std::function<void(const std::string&)> notice;
  // Says something to the person at the terminal (once a kind of trouble).
  std::function<void(const std::string&)> warn;

  void openUrl(const std::string& url) override;
  void share(const std::string& text, const std::string& file) override;

  // Collects openers that have finished; call now and then.
  void reap();
  size_t runningOpeners() const { return children_.size(); }
  ~DesktopServices() override;

 private:
  std::vector<pid_t> children_;
  bool warnedOpener_ = false;
};

// An address we hand to the opener: http, https or mailto, printable, no blanks.
bool openableAddress(const std::string& url);

}  // namespace tomeli::window
