// The browser front-end's entry: the page's storage is read into the save folder, then the
// game starts. The tomeli_web_* functions are what the page's JavaScript calls back.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "app/web/js_bridge.h"
#include "app/web/web_game.h"
#include "app/web/web_storage.h"

namespace {
// The save folder in the page's memory file system.
tomeli::web::WebStorage storage("/tomeli");
std::unique_ptr<tomeli::web::WebGame> game;
std::string description;
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tomeli_web_start() {
  if (game) return;
  storage.rememberStored();
  storage.keepAsideUnreadable("pavroth_tomeli.dat");
  game = tomeli::web::WebGame::open(storage, "#canvas");
  if (game) {
    game->wake();
    return;
  }
  // Said where the title waits, rather than a page that never starts.
  EM_ASM({
    var loading = document.getElementById('loading');
    if (loading) loading.textContent = 'TOMELI needs WebGL, which this browser does not offer.';
  });
}

EMSCRIPTEN_KEEPALIVE void tomeli_web_storage_failed() {
  if (game) game->noticeLabel("storage_failed", true);
}

EMSCRIPTEN_KEEPALIVE void tomeli_web_notice_label(const char* key) {
  if (game && key) game->noticeLabel(key, false);
}

EMSCRIPTEN_KEEPALIVE void tomeli_web_back() {
  if (game) game->backKey();
}

EMSCRIPTEN_KEEPALIVE void tomeli_web_visible(int visible) {
  if (game) game->setVisible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE const char* tomeli_web_describe() {
  description = game ? game->describe() : "{}";
  return description.c_str();
}
}

int main() {
  ::mkdir(storage.folder().c_str(), 0700);
  tomeli_js_storage_load(storage.folder().c_str());
  return 0;
}
