// libFuzzer: the level text parser and the order parser on any text. Errors are fine;
// a crash, a hang or an error without a line and column is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scenes/level_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tomeli::ParseResult r = tomeli::parseLevel(text, "fuzz.lvl");
  if (!r.level && r.errors.empty()) std::abort();  // refused without saying why
  for (const auto& e : r.errors)
    if (e.file != "fuzz.lvl" || e.line < 1 || e.col < 1) std::abort();  // no file, line and column
  tomeli::parseLevelOrder(text, "order.txt");
  return 0;
}
