// The game's picture, the one a share attaches: the title spelt out by blocks on a board in
// the game's colours, painted by the game's own renderer. Front-ends make it once into the
// application's data folder, where the share looks for it.
#pragma once
#include <string>

namespace pf {
class Services;
}

namespace tomeli::window {

// <data folder>/<raw files folder>/TOMELI.png
std::string gamePicturePath(const pf::Services& services);

struct Shot;

// Paints the picture, size x size pixels, into `shot`; and into a PNG file. False, with the
// reason, when it cannot.
bool paintGamePicture(int size, Shot& shot, std::string& error);
bool writeGamePicture(const std::string& pngFile, int size, std::string& error);

// Makes the picture where the share looks for it, unless it is there already.
bool ensureGamePicture(const pf::Services& services, std::string& error);

}  // namespace tomeli::window
