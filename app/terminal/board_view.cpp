// The board seen from above. Each world unit is two characters across and one row down
// (times the geometry's scale, when the terminal has room);
// x grows to the right and z upwards, so a row is a line of constant z. What lies higher
// (larger y) is drawn later, over what lies below it.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/terminal/view.h"
#include "board/movement.h"
#include "platform/render.h"
#include "board/tags.h"

namespace tomeli::term {

namespace {

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};

struct Item {
  const pf::GameObject* object;
  const pf::MeshRenderer* mesh = nullptr;
  const pf::SpriteRenderer* sprite = nullptr;
  const Movement* block = nullptr;
  pf::Vec3 pos;
  size_t order = 0;
};

// Every active object below `root`, in the order of the hierarchy; a block is one item
// (its visual child and charge marker are drawn with it).
void collect(const pf::GameObject& o, std::vector<Item>& items) {
  if (!o.activeSelf() || o.destroyed()) return;
  const auto* m = o.getComponent<Movement>();
  if (m && m->enabled()) {
    items.push_back({&o, nullptr, nullptr, m, o.transform().position(), items.size()});
    return;
  }
  const auto* mesh = o.getComponent<pf::MeshRenderer>();
  if (mesh && mesh->enabled()) items.push_back({&o, mesh, nullptr, nullptr, o.transform().position(), items.size()});
  const auto* sprite = o.getComponent<pf::SpriteRenderer>();
  if (sprite && sprite->enabled())
    items.push_back({&o, nullptr, sprite, nullptr, o.transform().position(), items.size()});
  for (const pf::Transform* c : o.transform().children()) collect(c->gameObject(), items);
}

bool partOfExtent(const Item& it) {
  if (it.mesh) return it.mesh->mesh == "quad" || it.mesh->mesh == "connector" || it.object->tag == kBlockerTag;
  return it.sprite && it.sprite->sprite.rfind("hand", 0) == 0;
}

// Paints two-character glyphs at board positions, clipped to the board's cells.
class Painter {
 public:
  Painter(CellBuffer& out, const BoardGeometry& g, CellRect at) : out_(out), g_(g), at_(at) {}

  // The top left character of the unit at world (x, z); may be fractional.
  int colOf(float x) const {
    return at_.x + static_cast<int>(std::lround((x - static_cast<float>(g_.minX)) * 2 * static_cast<float>(g_.scale)));
  }
  int rowOf(float z) const {
    return at_.y + static_cast<int>(std::lround((static_cast<float>(g_.maxZ) - z) * static_cast<float>(g_.scale)));
  }

  bool inside(int col, int row) const { return at_.contains(col, row); }
  int scale() const { return g_.scale; }

  // A unit's two characters over whatever background is there; bg == nullptr keeps it. At a
  // larger scale a solid pair fills the whole unit, and any other pair stands in its middle
  // on the unit's background.
  void glyphs(int col, int row, char32_t a, char32_t b, Rgb fg, bool bold, const Rgb* bg = nullptr) {
    const int k = g_.scale;
    const bool solid = a == b && (a == U'█' || a == U'▓' || a == U'▒' || a == U'░');
    for (int r = 0; r < k; ++r)
      for (int c = 0; c < 2 * k; ++c) {
        const bool middle = r == k / 2 && (c == k - 1 || c == k);
        if (!solid && !middle) {
          if (bg && inside(col + c, row + r)) out_.setBg(col + c, row + r, *bg);
          continue;
        }
        put(col + c, row + r, solid ? a : (c == k - 1 ? a : b), fg, bold, bg);
      }
  }
  void background(int col, int row, Rgb bg, int width = 2) {
    for (int r = 0; r < g_.scale; ++r)
      for (int i = 0; i < width * g_.scale; ++i)
        if (inside(col + i, row + r)) out_.setBg(col + i, row + r, bg);
  }
  void put(int col, int row, char32_t ch, Rgb fg, bool bold, const Rgb* bg) {
    if (!inside(col, row) || ch == U'\0') return;
    Style s = out_.at(col, row).style;
    s = withFg(s, fg);
    if (bg) s = withBg(s, *bg);
    s.bold = bold;
    s.dim = false;
    out_.put(col, row, ch, s);
  }
  Rgb bgAt(int col, int row) const {
    if (!inside(col, row)) return kBlack;
    const Style& s = out_.at(col, row).style;
    return s.bgSet ? s.bg : kBlack;
  }
  // Blends every cell of the board towards `c` (the fade).
  void veil(Rgb c, float alpha) {
    for (int row = at_.y; row < at_.y + at_.h; ++row)
      for (int col = at_.x; col < at_.x + at_.w; ++col) {
        if (!out_.inside(col, row)) continue;
        Cell& cell = out_.cell(col, row);
        Rgb bg = cell.style.bgSet ? cell.style.bg : kBlack;
        Rgb fg = cell.style.fgSet ? cell.style.fg : kWhite;
        cell.style = withBg(withFg(cell.style, mix(fg, c, alpha)), mix(bg, c, alpha));
      }
  }

 private:
  CellBuffer& out_;
  const BoardGeometry& g_;
  CellRect at_;
};

Rgb readable(Rgb bg) { return luminance(bg) > 0.55f ? Rgb{20, 20, 24} : kWhite; }

// A colour mark ("mark-<shape>-<letter>") shows as its palette letter.
char32_t markLetter(const pf::SpriteRenderer& s) {
  if (s.sprite.rfind("mark-", 0) != 0 || s.sprite.size() < 2) return 0;
  return static_cast<char32_t>(static_cast<unsigned char>(s.sprite.back()));
}

// The mark carried by a block's visual child, if it shows.
char32_t blockMark(const Movement& m) {
  const pf::Transform* v = m.myBlock ? m.myBlock.get() : &m.transform();
  const pf::Transform* mark = v->find("Mark");
  if (!mark || !mark->gameObject().activeInHierarchy()) return 0;
  const auto* s = mark->gameObject().getComponent<pf::SpriteRenderer>();
  return s ? markLetter(*s) : 0;
}

void paintBlock(Painter& p, const Item& it) {
  const Movement& m = *it.block;
  pf::Color c = m.myMesh ? m.myMesh->drawColor() : m.myColor;
  Rgb colour = toRgb(c);
  float scale = 1;
  int shift = 0;
  if (const pf::Transform* v = m.myBlock.get()) {
    scale = v->lossyScale().x;
    const pf::Vec3 local = v->localPosition;
    // A shake moves the visual a few hundredths of a unit: shown as a one-character jolt.
    if (m.shaking() && std::fabs(local.x) > 0.02f) shift = local.x > 0 ? 1 : -1;
    // Lifted (the celebration's jumps): brighter the higher it is.
    if (local.y > 0.01f) colour = mix(colour, kWhite, std::min(0.55f, local.y * 0.3f));
  }
  if (scale < 0.3f) return;  // shrunk away in a portal
  const int col = p.colOf(it.pos.x) + shift, row = p.rowOf(it.pos.z);
  if (scale < 0.7f) {
    p.glyphs(col, row, U'▐', U'▌', colour, false);
    return;
  }
  const bool charged = m.chargeDot && m.chargeDot->activeSelf();
  if (const char32_t letter = blockMark(m))
    p.glyphs(col, row, charged ? U'<' : U' ', letter, readable(colour), true, &colour);
  else if (charged)
    p.glyphs(col, row, U'<', U'>', readable(colour), true, &colour);
  else
    p.glyphs(col, row, U'█', U'█', colour, false, &colour);
}

void paintMesh(Painter& p, const Item& it) {
  const pf::MeshRenderer& r = *it.mesh;
  const Rgb colour = toRgb(r.drawColor());
  const int col = p.colOf(it.pos.x), row = p.rowOf(it.pos.z);
  const std::string& mesh = r.mesh;
  if (mesh == "quad") {
    p.background(col, row, colour);
  } else if (mesh == "cube") {
    if (it.object->tag == kBlockerTag) {
      const Rgb dark = mix(colour, kBlack, 0.45f);
      p.glyphs(col, row, U'▓', U'▓', colour, false, &dark);
    } else {
      p.glyphs(col, row, U'▒', U'▒', colour, true);
    }
  } else if (mesh == "target") {
    p.glyphs(col, row, U'[', U']', colour, true);
  } else if (mesh == "path") {
    p.glyphs(col, row, U'=', U'=', colour, true);
  } else if (mesh == "path-rim") {
    p.background(col, row, mix(p.bgAt(col, row), colour, 0.35f));
  } else if (mesh == "door") {
    p.glyphs(col, row, U'(', U')', colour, true);
  } else if (mesh == "rotator") {
    p.glyphs(col, row, U'@', U'@', colour, true);
  } else if (mesh == "rotator-charge") {
    p.glyphs(col, row, U'@', U'@', kWhite, true);
  } else if (mesh == "arm") {
    p.glyphs(col, row, U'+', U'+', colour, true);
  } else if (mesh == "changer") {
    p.glyphs(col, row, U'{', U'}', colour, true);
  } else if (mesh == "drop") {
    // A drop in flight is small: one character at the nearest half cell.
    const int c1 = p.colOf(it.pos.x + 0.25f);
    p.glyphs(c1, row, U'o', U'\0', colour, true);
  } else if (mesh == "connector") {
    // A title letter on its bar; the bar grows from nothing as the title is revealed.
    const float width = it.object->transform().lossyScale().x;
    if (width < 0.2f) return;
    p.background(col, row, colour, width < 0.5f ? 1 : 2);
    if (width < 0.5f) return;
    const auto* letter = it.object->getComponent<pf::TextMesh>();
    if (letter && !letter->text.empty()) {
      size_t i = 0;
      const char32_t cp = nextCodepoint(letter->text, i);
      p.glyphs(col, row, cp, U' ', readable(colour), true);
    }
  } else if (mesh != "dot") {
    p.glyphs(col, row, U'■', U' ', colour, false);
  }
}

// The tutorial hands as arrows the width of their cell: "==>" points the swipe right, "<=="
// left, a shaft under "/\\" up and over "\\/" down; a colour mark is its letter.
void paintSprite(Painter& p, const Item& it) {
  const pf::SpriteRenderer& s = *it.sprite;
  const int col = p.colOf(it.pos.x), row = p.rowOf(it.pos.z), k = p.scale();
  const Rgb colour = toRgb(s.color);
  if (s.sprite == "hand-right" || s.sprite == "hand-left") {
    const bool right = s.sprite == "hand-right";
    for (int c = 0; c < 2 * k; ++c) {
      const bool tip = right ? c + 1 == 2 * k : c == 0;
      p.put(col + c, row + k / 2, tip ? (right ? U'>' : U'<') : U'=', colour, true, nullptr);
    }
  } else if (s.sprite == "hand-up" || s.sprite == "hand-down") {
    const bool up = s.sprite == "hand-up";
    const int tipRow = up ? row : row + k - 1;
    p.put(col + k - 1, tipRow, up ? U'/' : U'\\', colour, true, nullptr);
    p.put(col + k, tipRow, up ? U'\\' : U'/', colour, true, nullptr);
    for (int r = 0; r < k; ++r)
      if (row + r != tipRow)
        for (int c : {k - 1, k}) p.put(col + c, row + r, U'|', colour, true, nullptr);
  } else if (const char32_t letter = markLetter(s)) {
    p.glyphs(col, row, U'[', letter, colour, true);
  }
}

// What the legend names, in its order, by the mesh a piece is drawn with ("block" for a
// block); the obstacle and the keyboard cube share the mesh "cube" and differ by tag.
constexpr std::pair<const char*, const char*> kLegend[] = {
    {"block", "██ block"}, {"target", "[] target"},     {"obstacle", "▓▓ obstacle"},
    {"path", "== colour path"},     {"door", "() door"},         {"rotator", "@@ rotator"},
    {"arm", "++ arm"},              {"changer", "{} changer"},   {"drop", "o drop"},
    {"cube", "▒▒ cube"},
};

// Every kind of piece below `o`, also those switched off for now (a drop between flights).
void collectKinds(const pf::GameObject& o, std::vector<std::string>& kinds) {
  if (o.destroyed()) return;
  std::string kind;
  if (o.getComponent<Movement>()) {
    kind = "block";
  } else if (const auto* mesh = o.getComponent<pf::MeshRenderer>()) {
    kind = mesh->mesh == "cube" && o.tag == kBlockerTag ? "obstacle" : mesh->mesh;
  }
  if (!kind.empty() && std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  if (kind == "block") return;  // its visual child is the block itself
  for (const pf::Transform* c : o.transform().children()) collectKinds(c->gameObject(), kinds);
}

}  // namespace

std::vector<std::string> boardLegend(const pf::GameObject& root) {
  std::vector<std::string> kinds, out;
  collectKinds(root, kinds);
  for (auto [kind, text] : kLegend)
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) out.emplace_back(text);
  // A title's letters are drawn with the same meshes; only a level has a target.
  if (std::find(kinds.begin(), kinds.end(), "target") == kinds.end()) out.clear();
  return out;
}

Rgb toRgb(pf::Color c) {
  auto ch = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

BoardGeometry boardGeometry(const pf::GameObject& root) {
  std::vector<Item> items;
  collect(root, items);
  BoardGeometry g;
  auto add = [&](const pf::Vec3& p) {
    const int x = static_cast<int>(std::lround(p.x)), z = static_cast<int>(std::lround(p.z));
    if (!g.valid) {
      g = {true, x, x, z, z};
      return;
    }
    g.minX = std::min(g.minX, x);
    g.maxX = std::max(g.maxX, x);
    g.minZ = std::min(g.minZ, z);
    g.maxZ = std::max(g.maxZ, z);
  };
  for (const Item& it : items)
    if (partOfExtent(it)) add(it.pos);
  if (!g.valid)
    for (const Item& it : items) add(it.pos);
  return g;
}

void drawBoard(CellBuffer& out, const pf::GameObject& root, const BoardGeometry& g, CellRect at) {
  if (!g.valid) return;
  std::vector<Item> items;
  collect(root, items);
  // Lower things first; at the same height, the order of the hierarchy.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    const float ya = a.sprite ? 1e6f + static_cast<float>(a.sprite->order) : a.pos.y;
    const float yb = b.sprite ? 1e6f + static_cast<float>(b.sprite->order) : b.pos.y;
    return ya < yb;
  });
  Painter p(out, g, at);
  for (const Item& it : items) {
    if (it.block)
      paintBlock(p, it);
    else if (it.mesh)
      paintMesh(p, it);
    else if (it.sprite && it.sprite->sprite == "fade")
      p.veil(toRgb(it.sprite->color), std::clamp(it.sprite->color.a, 0.0f, 1.0f));
    else if (it.sprite)
      paintSprite(p, it);
  }
}

}  // namespace tomeli::term
