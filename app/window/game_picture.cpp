/*
 * A small level is parsed and played for one step, letters are hung on its blocks, and the scene
 * goes through the draw list into a square shot, which is then written as a PNG. ensureGamePicture
 * is the way in for a front-end: it does this work only when the file is not there yet. Failures
 * come back as false with a reason in error.
 */
#include "app/window/game_picture.h"

#include <filesystem>

#include "play/session.h"
#include "app/window/png.h"
#include "app/window/screenshot.h"
#include "board/movement.h"
#include "platform/draw_list.h"
#include "platform/render.h"
#include "platform/services.h"

namespace tomeli::window {

namespace {

// Six blocks in six of the game's colours, one a letter, above their targets on a walled board.
const char* kPictureLevel =
    "title: TOMELI\npar: 1\nbase: #1d3557\nconnector: #a8dadc\n"
    "color t: #e63946\ncolor o: #ffd166\ncolor m: #06d6a0\ncolor e: #118ab2\ncolor l: #ff6f91\ncolor i: #c77dff\n"
    "grid:\n"
    "########\n"
    "#......#\n"
    "#tomeli#\n"
    "#TOMELI#\n"
    "########\n";

}  // namespace

std::string gamePicturePath(const pf::Services& s) { return s.dataPath + "/" + s.rawFolderName + "/TOMELI.png"; }

bool paintGamePicture(int size, Shot& shot, std::string& error) {
  ParseResult parsed = parseLevel(kPictureLevel, "picture");
  if (!parsed.level) {
    error = "the picture's board does not parse";
    return false;
  }
  Session s({*parsed.level});
  s.step();
  const char* letters = "TOMELI";
  int n = 0;
  for (Movement* m : s.world().findAll<Movement>()) {
    // There are six letters, so a seventh block would index past them; they are handed out in the
    // order findAll gives the blocks.
    if (n >= 6) break;
    pf::GameObject& letter = s.world().create("Letter", m->myBlock.get());
    // The position is relative to the block, the letter's parent, so the letter sits just off its
    // centre wherever the block stands.
    letter.transform().localPosition = {0, -0.05f, -0.46f};
    auto& text = letter.addComponent<pf::TextMesh>();
    text.text = std::string(1, letters[n++]);
    text.size = 1.1f;
  }
  shot.width = shot.height = size;
  // The board fills the picture, seen a little lower than in play so that the blocks stand up.
  pf::DrawOptions& o = shot.view;
  // The screen size is set first because the camera below is fitted to it.
  o.screenW = o.screenH = static_cast<float>(size);
  o.ui = false;
  pf::CameraSetup camera;
  camera.pitchDegrees = 58;
  camera.margin = 0.06f;
  o.camera = pf::fitCamera(pf::sceneBounds(s.world()), {0, 0, o.screenW, o.screenH}, camera);
  o.background = {0.07f, 0.08f, 0.11f, 1};
  pf::buildDrawList(s.world(), o, shot.list);
  return paintList(0, shot, error);
}

bool writeGamePicture(const std::string& pngFile, int size, std::string& error) {
  Shot shot;
  return paintGamePicture(size, shot, error) && writePng(pngFile, shot.width, shot.height, shot.argb, error);
}

bool ensureGamePicture(const pf::Services& services, std::string& error) {
  const std::string file = gamePicturePath(services);
  std::error_code ec;
  // Any file already there is kept unread, so a change to the drawing shows only once the old file
  // is gone.
  if (std::filesystem::exists(file, ec)) return true;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  // ec is tested rather than the result of create_directories, which is also false when the folder
  // already exists.
  if (ec) {
    error = "cannot make " + std::filesystem::path(file).parent_path().string() + ": " + ec.message();
    return false;
  }
  return writeGamePicture(file, 512, error);
}

}  // namespace tomeli::window
