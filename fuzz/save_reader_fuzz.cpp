// libFuzzer: the save reader on any bytes. It must never crash, read out of bounds or
// allocate by a length or count from the file; what it accepts must come out of the writer
// again as a stream it reads to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "progress/save_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto r = tomeli::decodeSaveRecord(data, size);
  if (!r) return 0;
  const auto bytes = tomeli::encodeSaveRecord(*r);
  const auto back = tomeli::decodeSaveRecord(bytes);
  if (!back || !(*back == *r)) std::abort();
  return 0;
}
