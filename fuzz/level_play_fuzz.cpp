// libFuzzer: a level that parses is built by the real builder and played for a few swipes
// taken from the input's last bytes; after each swipe has come to rest the board must keep
// every invariant of a board at rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/board_invariants.h"
#include "play/session.h"
#include "scenes/level_text.h"

namespace {
constexpr size_t kSwipes = 6;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size <= kSwipes) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size - kSwipes);
  tomeli::ParseResult r = tomeli::parseLevel(text, "fuzz.lvl");
  if (!r.level) return 0;
  // Boards past the pack's largest make a run slow without reaching new code.
  if (r.level->cols > 12 || r.level->rows > 12) return 0;
  static const std::string scratch = [] {
    char dir[] = "/tmp/tomeli-fuzz-XXXXXX";
    return std::string(::mkdtemp(dir) ? dir : "/tmp");
  }();
  tomeli::Session s({*r.level}, scratch);
  s.world().recorder().keepAtMost(0);
  if (!s.settle()) std::abort();
  for (size_t i = size - kSwipes; i < size; ++i) {
    if (s.won()) break;
    s.swipe(static_cast<tomeli::Directions>(data[i] % 4));
    if (!s.settle()) {
      std::fprintf(stderr, "the board never came to rest\n");
      std::abort();
    }
    if (s.won()) {
      // A clear holds every target under a block of its colour that stays there.
      for (const std::string& broken : tomeli::clearViolations(s.world())) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
      }
      break;
    }
    for (const std::string& broken : tomeli::boardAtRestViolations(s.world())) {
      std::fprintf(stderr, "%s\n", broken.c_str());
      std::abort();
    }
  }
  return 0;
}
