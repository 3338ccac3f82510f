/*
 * Each request goes to the base class first and then out to the desktop. An address that passes
 * the check is started as a child process, whose pid is held until reap() finds it finished; a
 * shared text goes to the clipboard callback, and the outcome is shown as a notice. The callbacks
 * may be unset, so each is tested before it is called.
 */
#include "app/window/desktop_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "progress/data_holder.h"
#include "scenes/labels.h"

extern char** environ;

namespace tomeli::window {

bool openableAddress(const std::string& url) {
  const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("mailto:", 0) == 0;
  if (!scheme || url.size() > 2048) return false;
  return std::all_of(url.begin(), url.end(), [](char c) {
    // As a negative char, a UTF-8 byte such as 0xc3 would fail the test below; unsigned it is 195
    // and passes.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7f;
  });
}

void DesktopServices::openUrl(const std::string& url) {
  Services::openUrl(url);
  if (!openableAddress(url)) {
    if (warn) warn("not opening '" + url + "': not a web address");
    return;
  }
  std::vector<std::string> args = opener;
  args.push_back(url);
  std::vector<char*> argv;
  // argv points into the strings of args, so args must be complete before this loop and outlive
  // the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    if (warn && !warnedOpener_)
      warn("cannot open links: '" + opener.front() + "' failed (" + std::strerror(rc) +
           "); install the Debian package xdg-utils");
    warnedOpener_ = true;
    return;
  }
  children_.push_back(pid);
}

void DesktopServices::share(const std::string& text, const std::string& file) {
  Services::share(text, file);
  const bool copied = copyToClipboard && copyToClipboard(text);
  // Said in the player's language, as every label of the game is.
  const int language = DataHolder::instance ? DataHolder::instance->languageID : 0;
  if (notice) notice(withLineBreaks(label(copied ? "share_copied" : "share_failed").of(language)));
}

void DesktopServices::reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    // WNOHANG gives 0 while the opener still runs, so its pid stays for the next call; ECHILD
    // means there is no such child left to wait for.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

DesktopServices::~DesktopServices() {
  // An opener that outlives the game is left to the system, never waited for here.
  reap();
}

}  // namespace tomeli::window
