// Paints a draw list with an SDL renderer: triangles through SDL_RenderGeometry (no GL
// needed; the software renderer gives the same pixels every time) and text runs as
// textures made by SDL2_ttf, kept while they are in use.
#pragma once
#include <SDL2/SDL.h>

#include <map>
#include <string>
#include <vector>

#include "app/window/fonts.h"
#include "app/window/line_break.h"
#include "app/window/text_pictures.h"
#include "platform/draw_list.h"

namespace tomeli::window {

// A text laid out at one size in its box.
struct TextFit {
  int size = 0;
  LineLayout layout;
  bool fits = false;  // within the box's width and height
};

// What a text run became on screen, for tests and tools.
struct PaintedText {
  std::string source;
  int size = 0;
  std::vector<std::string> lines;
  bool fits = false;
  int w = 0, h = 0;
};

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
  // The text runs painted last time, in paint order.
  const std::vector<PaintedText>& paintedTexts() const { return painted_; }

  // `run` laid out at `size`; and at the largest size, from its own down, at which it fits.
  TextFit fit(const pf::TextRun& run, int languageID, int size);
  TextFit bestFit(const pf::TextRun& run, int languageID);

  struct Cached {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int missing = 0;  // glyphs its face lacks
    TextFit fit;
  };

 private:
  Cached* textTexture(const pf::TextRun& run, int languageID, int size);
  int sizeOf(const pf::TextRun& run, int languageID);
  void paintText(const pf::TextRun& run, int languageID, int size);

  SDL_Renderer* renderer_;
  FontBook& fonts_;
  std::vector<SDL_Vertex> verts_;
  TextPictures<Cached> cache_;
  std::map<std::string, int> sizes_;  // best-fit sizes, by text, size, language and box
  std::vector<PaintedText> painted_;
  int missingRuns_ = 0;
};

}  // namespace tomeli::window
