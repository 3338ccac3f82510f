// Paints the shared draw list with WebGL: the triangles as they come, each text run as a
// texture that the browser's text engine drew (so every script uses the phone's own fonts
// and shaping), kept while it is in use.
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
  size_t cachedTexts() const { return cache_.size(); }

  struct Cached {
    unsigned texture = 0;
    int w = 0, h = 0;
  };

 private:
  const Cached* textTexture(const pf::TextRun& run, int languageID);
  void paintText(const pf::TextRun& run, int languageID, int width, int height);

  unsigned shapes_ = 0, texts_ = 0;  // programs
  unsigned buffer_ = 0;
  int shapesScreen_ = -1, textsScreen_ = -1, textsColor_ = -1;
  std::vector<float> data_;
  window::TextPictures<Cached> cache_;
};

}  // namespace tomeli::web
