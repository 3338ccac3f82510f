// Paints a draw list with an SDL renderer: triangles through SDL_RenderGeometry (no GL
// needed; the software renderer gives the same pixels every time) and text runs as
// textures made by SDL2_ttf, kept while they are in use.
#pragma once
#include <SDL2/SDL.h>

#include <map>
#include <string>
#include <vector>

#include "app/window/fonts.h"
#include "app/window/text_pictures.h"
#include "platform/draw_list.h"

namespace tomeli::window {

class Rasterizer {
 public:
  Rasterizer(SDL_Renderer* renderer, FontBook& fonts);
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Clears and paints the whole list; `languageID` picks the faces of the texts.
  void paint(const pf::DrawList& list, int languageID);
  // Text runs painted last time whose face lacked some glyph (shown as boxes).
  int missingGlyphRuns() const { return missingRuns_; }
  size_t cachedTexts() const { return cache_.size(); }

  struct Cached {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int missing = 0;  // glyphs its face lacks
  };

 private:
  Cached* textTexture(const pf::TextRun& run, int languageID);
  void paintText(const pf::TextRun& run, int languageID);

  SDL_Renderer* renderer_;
  FontBook& fonts_;
  std::vector<SDL_Vertex> verts_;
  TextPictures<Cached> cache_;
  int missingRuns_ = 0;
};

}  // namespace tomeli::window
