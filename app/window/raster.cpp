#include "app/window/raster.h"

#include <SDL2/SDL_ttf.h>

#include <cmath>

namespace tomeli::window {

namespace {
constexpr int kMinTextPixels = 8;

// Every word of a text written with spaces fits the width: a label shrinks before it breaks
// a word. Scripts written without spaces may break anywhere.
bool wordsFit(TTF_Font* font, const std::string& text, int width) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    bool spaced = !word.empty();
    for (unsigned cp : codePoints(word)) spaced = spaced && cp < 0x2e80;
    int w = 0, h = 0;
    if (spaced && TTF_SizeUTF8(font, word.c_str(), &w, &h) == 0 && w > width) return false;
    start = end + 1;
  }
  return true;
}
}  // namespace

Rasterizer::Rasterizer(SDL_Renderer* renderer, FontBook& fonts) : renderer_(renderer), fonts_(fonts) {}

namespace {
void release(Rasterizer::Cached& c) {
  if (c.texture) SDL_DestroyTexture(c.texture);
}
}  // namespace

Rasterizer::~Rasterizer() { cache_.clear(release); }

void Rasterizer::paint(const pf::DrawList& list, int languageID) {
  missingRuns_ = 0;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, list.clear.r, list.clear.g, list.clear.b, 255);
  SDL_RenderClear(renderer_);
  for (const pf::DrawItem& item : list.items) {
    if (item.kind == pf::DrawItem::Kind::text) {
      for (uint32_t i = 0; i < item.count; ++i) paintText(list.texts[item.first + i], languageID);
      continue;
    }
    verts_.resize(item.count);
    for (uint32_t i = 0; i < item.count; ++i) {
      const pf::DrawVertex& v = list.vertices[item.first + i];
      verts_[i].position = {v.x, v.y};
      verts_[i].color = {v.color.r, v.color.g, v.color.b, v.color.a};
      verts_[i].tex_coord = {0, 0};
    }
    if (!verts_.empty()) SDL_RenderGeometry(renderer_, nullptr, verts_.data(), static_cast<int>(verts_.size()), nullptr, 0);
  }
  cache_.endFrame(release);
}

Rasterizer::Cached* Rasterizer::textTexture(const pf::TextRun& run, int languageID) {
  int size = static_cast<int>(std::lround(run.pixelSize));
  if (size < 1) return nullptr;
  const int boxW = static_cast<int>(run.box.w), boxH = static_cast<int>(run.box.h);
  const std::string key = pf::textRunKey(run, size, languageID);
  if (Cached* found = cache_.find(key)) return found;
  Cached c;
  c.missing = fonts_.missingGlyphs(run.text, languageID);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  // A text too big for its box shrinks until it fits, as a label with best fit does.
  for (int tries = 0;; ++tries) {
    TTF_Font* font = fonts_.faceFor(run.text, languageID, size);
    if (!font) break;
    const bool last = tries >= 15 || size <= kMinTextPixels;
    if (!run.wrap || boxW <= 0) {
      surface = TTF_RenderUTF8_Blended(font, run.text.c_str(), white);
      break;
    }
    if (!last && !wordsFit(font, run.text, boxW)) {
      size = std::max(kMinTextPixels, static_cast<int>(static_cast<float>(size) * 0.9f));
      continue;
    }
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    surface = TTF_RenderUTF8_Blended_Wrapped(font, run.text.c_str(), white, static_cast<Uint32>(boxW));
    if (!surface || last || (surface->h <= boxH && surface->w <= boxW)) break;
    SDL_FreeSurface(surface);
    surface = nullptr;
    size = std::max(kMinTextPixels, static_cast<int>(static_cast<float>(size) * 0.9f));
  }
  if (surface) {
    c.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    c.w = surface->w;
    c.h = surface->h;
    SDL_FreeSurface(surface);
    if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
  }
  return &cache_.add(key, c);
}

void Rasterizer::paintText(const pf::TextRun& run, int languageID) {
  if (run.text.empty() || run.color.a == 0) return;
  Cached* c = textTexture(run, languageID);
  if (!c || !c->texture) return;
  if (c->missing > 0) ++missingRuns_;
  SDL_SetTextureColorMod(c->texture, run.color.r, run.color.g, run.color.b);
  SDL_SetTextureAlphaMod(c->texture, run.color.a);
  const float w = static_cast<float>(c->w) * run.stretchX, h = static_cast<float>(c->h);
  const pf::Vec2 mid = run.box.centre();
  SDL_FRect dst{mid.x - w / 2, mid.y - h / 2, w, h};
  SDL_RenderCopyF(renderer_, c->texture, nullptr, &dst);
}

}  // namespace tomeli::window
