// Cost of one save and one load of the progress record.
#include <benchmark/benchmark.h>

#include "play/temp_folder.h"
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "progress/save_file.h"
#include "progress/save_record.h"

namespace {

using namespace tomeli;

const SaveRecord kMidGame{7, 12, 5, false, true, false, true, true, true, false, false};

void BM_EncodeSaveRecord(benchmark::State& state) {
  for (auto _ : state) {
    auto bytes = encodeSaveRecord(kMidGame);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_EncodeSaveRecord);

void BM_DecodeSaveRecord(benchmark::State& state) {
  const auto bytes = encodeSaveRecord(kMidGame);
  for (auto _ : state) {
    auto r = decodeSaveRecord(bytes);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DecodeSaveRecord);

// A hostile member count must be refused at the count, not after a loop.
void BM_DecodeRejectsHugeMemberCount(benchmark::State& state) {
  auto bytes = encodeSaveRecord(kMidGame, {"Game", 2, 1});
  const size_t count = 17 + 5 + 1 + 4 + 5 + 1 + 10;
  // The sum comes to 43, so bytes 43 to 46 become FF FF FF 7F, which is 2^31-1 with the low byte
  // first. A change to the encoded layout that moves the count must be matched in the sum.
  bytes[count] = 0xFF, bytes[count + 1] = 0xFF, bytes[count + 2] = 0xFF, bytes[count + 3] = 0x7F;
  std::string why;
  for (auto _ : state) {
    auto r = decodeSaveRecord(bytes, &why);
    benchmark::DoNotOptimize(r);
  }
  // Checked once after the timing, because the loop discards its results and a decoder that
  // accepted these bytes would otherwise show up only as a different time.
  if (decodeSaveRecord(bytes)) state.SkipWithError("accepted a member count of 2^31-1");
}
BENCHMARK(BM_DecodeRejectsHugeMemberCount);


// What the game does on a pause: encode, replace the file durably; and on
// start: bounded read, decode.
void BM_AtomicSaveThenBoundedLoad(benchmark::State& state) {
  TempFolder dir;
  if (dir.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = dir.path() + "/pavroth_tomeli.dat";
  for (auto _ : state) {
    // Encoding happens inside the loop, so it is part of the time. SkipWithError does not leave
    // the loop by itself, hence the break.
    if (!writeFileAtomically(path, encodeSaveRecord(kMidGame))) {
      state.SkipWithError("save failed");
      break;
    }
    const FileRead read = readFileBounded(path);
    auto r = decodeSaveRecord(read.bytes);
    if (!r) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_AtomicSaveThenBoundedLoad)->Unit(benchmark::kMicrosecond);

void BM_BoundedLoad(benchmark::State& state) {
  TempFolder dir;
  const std::string path = dir.path() + "/pavroth_tomeli.dat";
  // The empty path is tested first: without a folder the name would point into the root directory,
  // and || stops before anything is written there. The one write stays outside the loop, which
  // times reading and decoding alone.
  if (dir.path().empty() || !writeFileAtomically(path, encodeSaveRecord(kMidGame))) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    auto r = decodeSaveRecord(readFileBounded(path).bytes);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_BoundedLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
