/*
 * Paints a draw list in its own order with two GL programs, one for coloured triangles and one for
 * text quads, both fed through a single vertex buffer. Each paint first settles the text sizes
 * through fittedSize, then walks the items: triangles are packed and drawn, while texts go through
 * textTexture, which has the page fill a texture when the key is new. Two caches keep the pictures
 * and the fitted sizes, and both are told when a paint is over. Construction, painting and
 * destruction need the same GL context to be current.
 */
#include "app/web/gl_painter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "app/web/js_bridge.h"
#include "app/window/text_sizes.h"

namespace tomeli::web {

namespace {

// One vertex shader for both programs: screen pixels (y down) to clip space, and the
// vertex's colour (shapes) or place in its text's texture (texts) passed on.
const char* kVertex = R"(
attribute vec2 position;
attribute vec4 extra;
uniform vec2 screen;
varying vec4 pass;
void main() {
  gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0.0, 1.0);
  pass = extra;
})";
const char* kShapesFragment = R"(
precision mediump float;
varying vec4 pass;
void main() { gl_FragColor = pass; })";
// The tint comes from the uniform and only the alpha is read from the texture, so the picture
// itself carries no colour.
const char* kTextFragment = R"(
precision mediump float;
uniform sampler2D glyphs;
uniform vec4 color;
varying vec4 pass;
void main() { gl_FragColor = vec4(color.rgb, color.a * texture2D(glyphs, pass.xy).a); })";

// Both programs get position at slot 0 and extra at slot 1, bound before the link because bindings
// count only from then on. paint can so enable the two arrays once and use the same slots for
// either program.
unsigned compile(const char* fragment) {
  auto shader = [](GLenum kind, const char* text) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
  };
  const GLuint p = glCreateProgram();
  const GLuint v = shader(GL_VERTEX_SHADER, kVertex), f = shader(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glBindAttribLocation(p, 0, "position");
  glBindAttribLocation(p, 1, "extra");
  glLinkProgram(p);
  // A shader still attached is only marked here; GL frees it with its program, which stays usable.
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

void release(GlPainter::Cached& c) { glDeleteTextures(1, &c.texture); }

// Room for this many lines' places in a text's answer.
constexpr int kMaxLines = 64;

}  // namespace

GlPainter::GlPainter() {
  shapes_ = compile(kShapesFragment);
  texts_ = compile(kTextFragment);
  shapesScreen_ = glGetUniformLocation(shapes_, "screen");
  textsScreen_ = glGetUniformLocation(texts_, "screen");
  textsColor_ = glGetUniformLocation(texts_, "color");
  glGenBuffers(1, &buffer_);
}

GlPainter::~GlPainter() {
  // The textures must be deleted by hand, as a GL name in a plain unsigned frees nothing when it
  // goes. The fitted sizes own nothing, hence their empty callback.
  cache_.clear(release);
  sizes_.clear([](int) {});
  glDeleteBuffers(1, &buffer_);
  glDeleteProgram(shapes_);
  glDeleteProgram(texts_);
}

void GlPainter::paint(const pf::DrawList& list, int languageID, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(list.clear.r / 255.0f, list.clear.g / 255.0f, list.clear.b / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  // Alpha is blended with a source factor of one, so an opaque canvas stays opaque: a
  // half-transparent shape gives 0.5 + 1 x 0.5 = 1, where the colour's factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  // The entries point into the list and the cache of the last paint, so they go before either is
  // used anew.
  painted_.clear();
  // The texts of one group share one size: the largest at which every one of them fits.
  const window::TextSizes sizes(list, [&](const pf::TextRun& run) { return fittedSize(run, languageID); });
  // Later items cover earlier ones, and shapes and texts may alternate, so each draw sets its own
  // program, uniforms and vertex layout.
  for (const pf::DrawItem& item : list.items) {
    if (item.kind == pf::DrawItem::Kind::text) {
      for (uint32_t i = 0; i < item.count; ++i) {
        const pf::TextRun& run = list.texts[item.first + i];
        paintText(run, languageID, sizes.of(run), width, height);
      }
      continue;
    }
    if (item.count == 0) continue;
    // Positions as floats, colours as four bytes each: 12 bytes a vertex.
    data_.resize(static_cast<size_t>(item.count) * 3);
    for (uint32_t i = 0; i < item.count; ++i) {
      const pf::DrawVertex& v = list.vertices[item.first + i];
      float* out = &data_[static_cast<size_t>(i) * 3];
      out[0] = v.x;
      out[1] = v.y;
      // The four colour bytes fill the third float's place unconverted; the attribute at offset 8
      // reads them as normalised bytes, so 255 reaches the shader as 1.0.
      const uint8_t rgba[4] = {v.color.r, v.color.g, v.color.b, v.color.a};
      __builtin_memcpy(&out[2], rgba, 4);
    }
    glUseProgram(shapes_);
    glUniform2f(shapesScreen_, static_cast<float>(width), static_cast<float>(height));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data_.size() * sizeof(float)), data_.data(), GL_STREAM_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 12, nullptr);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12, reinterpret_cast<const void*>(8));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(item.count));
  }
  cache_.endFrame(release);
  sizes_.endFrame([](int) {});
}

// The page is asked for the largest fitting size once per key and the answer is kept. The run's
// own size is rounded first, so 31.6 asks for 32; sizes below 1 and empty texts come back without
// a call to the page.
int GlPainter::fittedSize(const pf::TextRun& run, int languageID) {
  const int size = static_cast<int>(std::lround(run.pixelSize));
  if (size < 1 || run.text.empty()) return size;
  const std::string key = pf::textRunKey(run, size, languageID);
  if (const int* found = sizes_.find(key)) return *found;
  const int fitted = tomeli_js_text_fit(run.text.c_str(), static_cast<float>(size), run.wrap ? 1 : 0,
                                        static_cast<int>(run.box.w), static_cast<int>(run.box.h), languageID);
  return sizes_.add(key, fitted);
}

const GlPainter::Cached* GlPainter::textTexture(const pf::TextRun& run, int languageID, int size) {
  if (size < 1) return nullptr;
  const int boxW = static_cast<int>(run.box.w), boxH = static_cast<int>(run.box.h);
  const std::string key = pf::textRunKey(run, size, languageID);
  if (const Cached* found = cache_.find(key)) return found;
  Cached c;
  glGenTextures(1, &c.texture);
  glBindTexture(GL_TEXTURE_2D, c.texture);
  // Any size of texture: no mipmaps, edges clamped.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Four numbers, then a pair for each line: 4 + 2 x 64 = 132 entries. Zeroed first, so an answer
  // left unwritten has width 0 and paintText skips it.
  int32_t out[4 + 2 * kMaxLines] = {};
  tomeli_js_text(c.texture, run.text.c_str(), static_cast<float>(size), run.wrap ? 1 : 0, boxW, boxH, languageID,
                 out, static_cast<int>(std::size(out)));
  c.w = out[0];
  c.h = out[1];
  c.fits = out[2] != 0;
  const size_t bytes = run.text.size();
  for (int i = 0; i < std::min(out[3], kMaxLines); ++i) {
    const size_t from = std::min(bytes, static_cast<size_t>(std::max(0, out[4 + 2 * i])));
    const size_t to = std::min(bytes, static_cast<size_t>(std::max(0, out[5 + 2 * i])));
    c.lines.push_back(run.text.substr(from, to > from ? to - from : 0));
  }
  return &cache_.add(key, std::move(c));
}

// Draws the picture centred on the run's box, only its width scaled by stretchX: a 100 x 20
// picture stretched by 0.5 around (200, 50) covers (175, 40) to (225, 60). Empty and fully
// transparent runs get neither a texture nor an entry in painted_.
void GlPainter::paintText(const pf::TextRun& run, int languageID, int size, int width, int height) {
  if (run.text.empty() || run.color.a == 0) return;
  const Cached* c = textTexture(run, languageID, size);
  if (!c || c->w <= 0 || c->h <= 0) return;
  painted_.push_back({&run, size, c});
  const float w = static_cast<float>(c->w) * run.stretchX, h = static_cast<float>(c->h);
  const pf::Vec2 mid = run.box.centre();
  const float x0 = mid.x - w / 2, y0 = mid.y - h / 2, x1 = x0 + w, y1 = y0 + h;
  // Two triangles, each corner as x, y and its place in the texture, 16 bytes in all.
  const float quad[24] = {x0, y0, 0, 0, x1, y0, 1, 0, x1, y1, 1, 1, x0, y0, 0, 0, x1, y1, 1, 1, x0, y1, 0, 1};
  glUseProgram(texts_);
  glUniform2f(textsScreen_, static_cast<float>(width), static_cast<float>(height));
  glUniform4f(textsColor_, run.color.r / 255.0f, run.color.g / 255.0f, run.color.b / 255.0f, run.color.a / 255.0f);
  // textTexture binds only a texture it has just made, so a cached one has to be bound here.
  glBindTexture(GL_TEXTURE_2D, c->texture);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

}  // namespace tomeli::web
