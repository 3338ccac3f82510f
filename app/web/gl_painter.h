// Paints the shared draw list with WebGL: the triangles as they come, each text run as a
// texture that the browser's text engine laid out and drew (so every script uses the
// phone's own fonts, shaping and line breaking), kept while it is in use. The runs of one
// size group share one size, the largest at which every one of them fits.
#pragma once
#include <string>
#include <vector>

#include "app/window/text_pictures.h"
#include "platform/draw_list.h"

namespace tomeli::web {

class GlPainter {
 public:
  // Needs the page's WebGL context to be current.
  GlPainter();
  ~GlPainter();
  GlPainter(const GlPainter&) = delete;
  GlPainter& operator=(const GlPainter&) = delete;

  // Clears and paints the whole list; `languageID` tells the text engine the language.
  void paint(const pf::DrawList& list, int languageID, int width, int height);

  struct Cached {
    unsigned texture = 0;
    int w = 0, h = 0;
    std::vector<std::string> lines;
    bool fits = false;  // within the box's width and height
  };
  // What a text run became on screen, for tests and the curious.
  struct Painted {
    const pf::TextRun* run;  // in the list painted last
    int size;
    const Cached* picture;
  };
  // The text runs painted last time, in paint order; valid while that list is.
  const std::vector<Painted>& paintedTexts() const { return painted_; }

 private:
  int fittedSize(const pf::TextRun& run, int languageID);
  const Cached* textTexture(const pf::TextRun& run, int languageID, int size);
  void paintText(const pf::TextRun& run, int languageID, int size, int width, int height);

  unsigned shapes_ = 0, texts_ = 0;  // programs
  unsigned buffer_ = 0;
  int shapesScreen_ = -1, textsScreen_ = -1, textsColor_ = -1;
  std::vector<float> data_;
  window::TextPictures<Cached> cache_;
  window::TextPictures<int> sizes_;  // best-fit sizes, by text, own size, box and language
  std::vector<Painted> painted_;
};

}  // namespace tomeli::web
