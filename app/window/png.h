// A small PNG writer (8-bit RGB, zlib), enough for screenshots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tomeli::window {

// The PNG file of an image given as ARGB words, rows top to bottom; alpha is dropped.
std::vector<uint8_t> encodePng(int w, int h, const std::vector<uint32_t>& argb);
// Writes it; false with the reason when the file cannot be written.
bool writePng(const std::string& path, int w, int h, const std::vector<uint32_t>& argb, std::string& error);

}  // namespace tomeli::window
