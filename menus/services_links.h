// Small components that connect the game to the platform: sharing, links, the frame rate,
// and service entry points that do nothing in this game.
#pragma once
#include <cstdint>
#include <string>

#include "platform/world.h"

namespace tomeli {

// The game's store page.
std::string storePageAddress();

// The file:// address of a local path, every byte but letters, digits, "-._~/" written
// as %XX; and the path of such an address again.
std::string fileAddress(const std::string& path);
std::string localPathOf(const std::string& address);

class Share : public pf::Component {
 public:
  void ShareGame();
  const std::string& imagePath() const { return path; }

 protected:
  void start() override;

 private:
  std::string path;
};

class OpenLink : public pf::Component {
 public:
  void Open(const std::string& url) { world().services().openUrl(url); }
};

class FrameRate : public pf::Component {
 protected:
  void start() override { world().services().setTargetFrameRate(60); }
};

class GameCenter : public pf::Component {
 public:
  static thread_local pf::Ref<GameCenter> instance;
  void ReportScore(int64_t) {}
  void ReportAchievement(const std::string&) {}
  void OpenGameCenter() {}
};

class NativeCalls {
 public:
  static void CallPopReview() {}
};

class TestCall : public pf::Component {
 public:
  void CallReview() {}
};

}  // namespace tomeli
