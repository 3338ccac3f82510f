/*
 * Encodes an image in memory as a PNG file and optionally stores it. encodePng packs the pixels
 * into rows, compresses them in one go with zlib and wraps the result in chunks; writePng treats
 * an empty result as failure, so the encoder needs no error text of its own.
 */
#include "app/window/png.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tomeli::window {

namespace {
// PNG stores integers with the high byte first: 800 becomes 00 00 03 20.
void be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  be32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and the data but not
  // the length.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  be32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}
}  // namespace

std::vector<uint8_t> encodePng(int w, int h, const std::vector<uint32_t>& argb) {
  // The casts come before the multiplication so that a large width times height does not overflow
  // int.
  if (w <= 0 || h <= 0 || argb.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return {};
  std::vector<uint8_t> raw;
  // Each row is one filter byte and three bytes a pixel: a 2 x 2 image takes 14 bytes.
  raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 3 + 1));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
    }
  }
  // The worst case for this input; compress2 replaces it with the size really used, and the buffer
  // is then cut to that.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  be32(header, static_cast<uint32_t>(w));
  be32(header, static_cast<uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

bool writePng(const std::string& path, int w, int h, const std::vector<uint32_t>& argb, std::string& error) {
  const std::vector<uint8_t> png = encodePng(w, h, argb);
  if (png.empty()) {
    error = "no image to write";
    return false;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes what is still buffered, so a write that fails late, on a full disk say, shows
  // in the test below.
  f.close();
  if (!f) {
    error = path + ": cannot write";
    return false;
  }
  return true;
}

}  // namespace tomeli::window
