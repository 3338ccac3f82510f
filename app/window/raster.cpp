/*
 * Paints a draw list through an SDL renderer in list order, so later items cover earlier ones.
 * Before painting, a size is settled for the text runs, using sizeOf and bestFit to find where
 * each one fits its box; paintText then draws each run from a cached texture. Textures are made in
 * white and coloured when they are drawn. Two caches carry over between frames: the textures, and
 * the best-fit sizes, which are plain numbers and can be dropped at will.
 */
#include "app/window/raster.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "app/window/text_sizes.h"

namespace tomeli::window {

namespace {
constexpr int kMinTextPixels = 8;
// Fifteen steps of 0.9 leave about a fifth of the starting size, so a very large text may stop
// shrinking before it fits or reaches the minimum.
constexpr int kMaxShrinks = 15;

// The cast rounds down, so sizes go 24, 21, 18 and so on, and each step makes progress until the
// floor stops it.
int smaller(int size) { return std::max(kMinTextPixels, static_cast<int>(static_cast<float>(size) * 0.9f)); }

// Lines of one colour, each centred, on one transparent surface.
SDL_Surface* renderLines(TTF_Font* font, const std::vector<std::string>& lines) {
  const SDL_Color white{255, 255, 255, 255};
  const int skip = TTF_FontLineSkip(font);
  std::vector<SDL_Surface*> parts;
  int w = 1;
  for (const std::string& line : lines) {
    // An empty line gets a null entry rather than none, so that the lines after it keep their
    // index and thus their height on the surface.
    SDL_Surface* part = line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), white);
    if (part) w = std::max(w, part->w);
    parts.push_back(part);
  }
  const int h = std::max(1, skip * static_cast<int>(lines.size()));
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  // Transparent, but still white in its colour channels, so edge pixels do not mix with black when
  // the texture is scaled.
  if (out) SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i]) continue;
    if (out) {
      // Copied as it is: the lines never overlap, and blending would darken their edges.
      SDL_SetSurfaceBlendMode(parts[i], SDL_BLENDMODE_NONE);
      SDL_Rect dst{(w - parts[i]->w) / 2, static_cast<int>(i) * skip, parts[i]->w, parts[i]->h};
      SDL_BlitSurface(parts[i], nullptr, out, &dst);
    }
    // Freed even when the target surface could not be made; this function owns the parts, and the
    // caller owns the surface it returns.
    SDL_FreeSurface(parts[i]);
  }
  return out;
}
}  // namespace

Rasterizer::Rasterizer(SDL_Renderer* renderer, FontBook& fonts) : renderer_(renderer), fonts_(fonts) {}

namespace {
void release(Rasterizer::Cached& c) {
  if (c.texture) SDL_DestroyTexture(c.texture);
}
}  // namespace

// The textures belong to the renderer, so this object must be destroyed before the renderer is.
Rasterizer::~Rasterizer() { cache_.clear(release); }

void Rasterizer::paint(const pf::DrawList& list, int languageID) {
  missingRuns_ = 0;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, list.clear.r, list.clear.g, list.clear.b, 255);
  SDL_RenderClear(renderer_);
  painted_.clear();
  // The texts of one group share one size: the largest at which every one of them fits.
  const TextSizes sizes(list, [&](const pf::TextRun& run) { return sizeOf(run, languageID); });
  for (const pf::DrawItem& item : list.items) {
    if (item.kind == pf::DrawItem::Kind::text) {
      for (uint32_t i = 0; i < item.count; ++i) {
        const pf::TextRun& run = list.texts[item.first + i];
        paintText(run, languageID, sizes.of(run));
      }
      continue;
    }
    verts_.resize(item.count);
    for (uint32_t i = 0; i < item.count; ++i) {
      const pf::DrawVertex& v = list.vertices[item.first + i];
      verts_[i].position = {v.x, v.y};
      verts_[i].color = {v.color.r, v.color.g, v.color.b, v.color.a};
      verts_[i].tex_coord = {0, 0};
    }
    // Without an index list each three vertices in turn make a triangle; the null texture leaves
    // the vertex colours alone.
    if (!verts_.empty()) SDL_RenderGeometry(renderer_, nullptr, verts_.data(), static_cast<int>(verts_.size()), nullptr, 0);
  }
  cache_.endFrame(release);
}

TextFit Rasterizer::fit(const pf::TextRun& run, int languageID, int size) {
  TextFit f;
  f.size = std::max(1, size);
  TTF_Font* font = fonts_.faceFor(run.text, languageID, f.size);
  // Without a face the result has no lines and does not fit.
  if (!font) return f;
  auto measure = [font](const std::string& line) {
    int w = 0, h = 0;
    return line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0 ? 0 : w;
  };
  const int boxW = static_cast<int>(run.box.w), boxH = static_cast<int>(run.box.h);
  // The width of 1 << 30 is in effect unlimited, so just the forced breaks apply. Such a run
  // counts as fitting whatever its box, which means bestFit leaves it at its own size.
  if (!run.wrap || boxW <= 0) {
    // Lines end only where the text says.
    f.layout = layOutLines(run.text, languageID, 1 << 30, measure, true);
    f.fits = true;
    return f;
  }
  // A text breaks between phrases where it can; inside a word only when nothing else fits.
  for (bool phrases : {true, false}) {
    f.layout = layOutLines(run.text, languageID, boxW, measure, phrases);
    f.fits = f.layout.fits && TTF_FontLineSkip(font) * static_cast<int>(f.layout.lines.size()) <= boxH;
    // Above the minimum size a failed phrase layout ends the loop, so that bestFit tries a smaller
    // size first. The second pass, which may split words, is reached at 8 pixels or below.
    if (f.fits || (phrases && f.size > kMinTextPixels)) break;
  }
  return f;
}

TextFit Rasterizer::bestFit(const pf::TextRun& run, int languageID) {
  // A text too big for its box shrinks until it fits, as a label with best fit does.
  int size = static_cast<int>(std::lround(run.pixelSize));
  TextFit f = fit(run, languageID, size);
  for (int tries = 0; !f.fits && tries < kMaxShrinks && size > kMinTextPixels; ++tries) {
    size = smaller(size);
    f = fit(run, languageID, size);
  }
  return f;
}

Rasterizer::Cached* Rasterizer::textTexture(const pf::TextRun& run, int languageID, int size) {
  if (size < 1) return nullptr;
  const std::string key = pf::textRunKey(run, size, languageID);
  if (Cached* found = cache_.find(key)) return found;
  Cached c;
  c.missing = fonts_.missingGlyphs(run.text, languageID);
  c.fit = fit(run, languageID, size);
  TTF_Font* font = fonts_.faceFor(run.text, languageID, size);
  SDL_Surface* surface = font ? renderLines(font, c.fit.layout.lines) : nullptr;
  if (surface) {
    c.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    c.w = surface->w;
    c.h = surface->h;
    SDL_FreeSurface(surface);
    if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
  }
  // A failure is cached too, with a null texture that paintText skips, so it is not tried again
  // while the entry lasts.
  return &cache_.add(key, c);
}

int Rasterizer::sizeOf(const pf::TextRun& run, int languageID) {
  // The key holds what the fit depends on. The separator keeps a text ending in digits from
  // running into the size that follows it.
  const std::string key = run.text + '\x1f' + std::to_string(run.pixelSize) + '\x1f' + std::to_string(languageID) +
                          '\x1f' + std::to_string(run.box.w) + 'x' + std::to_string(run.box.h) + (run.wrap ? "w" : "");
  auto found = sizes_.find(key);
  if (found != sizes_.end()) return found->second;
  // A bound on memory for texts that keep changing, such as counters; losing the entries costs
  // only a new measurement.
  if (sizes_.size() > 4096) sizes_.clear();
  return sizes_[key] = bestFit(run, languageID).size;
}

void Rasterizer::paintText(const pf::TextRun& run, int languageID, int size) {
  if (run.text.empty() || run.color.a == 0) return;
  Cached* c = textTexture(run, languageID, size);
  if (!c || !c->texture) return;
  painted_.push_back({run.source, size, c->fit.layout.lines, c->fit.fits, c->w, c->h});
  if (c->missing > 0) ++missingRuns_;
  // Set on each draw, because the texture keeps its last colour and runs that share it may differ.
  // White times the run's colour gives that colour.
  SDL_SetTextureColorMod(c->texture, run.color.r, run.color.g, run.color.b);
  SDL_SetTextureAlphaMod(c->texture, run.color.a);
  const float w = static_cast<float>(c->w) * run.stretchX, h = static_cast<float>(c->h);
  const pf::Vec2 mid = run.box.centre();
  // The stretch widens the text about the middle of its box: a texture 100 wide, stretched by 1.5
  // around x = 200, covers 125 to 275.
  SDL_FRect dst{mid.x - w / 2, mid.y - h / 2, w, h};
  SDL_RenderCopyF(renderer_, c->texture, nullptr, &dst);
}

}  // namespace tomeli::window
