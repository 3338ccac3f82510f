/*
 * Turns a world into one flat list of coloured screen triangles and text runs, where whatever is
 * appended later covers what came before. buildDrawList() drives it: it empties the list, projects
 * and lights the meshes through a camera, sorts them by rank and distance, then appends world
 * texts, sprites and, if asked, the user interface. The cameras and the layout fit are worked out
 * beforehand by fitCamera() and fitLayout() and arrive in the options. The painting primitives
 * build their shapes from triangle(), which keeps the vertices and the item counts in step. Two
 * helpers at the end reduce a finished list to a digest and a text run to a cache key.
 */
#include "platform/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/draw_shapes.h"
#include "platform/render.h"
#include "platform/world.h"

namespace pf {

namespace {
constexpr float kPi = 3.14159265f;

// Walks from the object up through its parents, so the root counts as being under itself.
bool under(const Transform& t, const GameObject* root) {
  for (const Transform* p = &t; p; p = p->parent())
    if (&p->gameObject() == root) return true;
  return false;
}

uint8_t channel(float v) {
  // Clamping has to come before the cast: 1.2 would give 306, which wraps to 50 in eight bits.
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

Rgba8 toRgba8(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// ---- painting primitives ----

void DrawList::reset() {
  // Clearing keeps the vectors' capacity, so refilling the list each frame need not allocate
  // again. The background colour is left as it was.
  vertices.clear();
  texts.clear();
  items.clear();
}

void DrawList::open(DrawItem::Kind kind) {
  // Neighbours of one kind share an item; a change of kind starts a new one at the current end of
  // its own array. Call this before pushing, or `first` would skip the new element, and raise the
  // count afterwards. A rect, a text and a rect give items (first, count) of (0, 6), (0, 1), (6,
  // 6).
  if (items.empty() || items.back().kind != kind) {
    DrawItem it;
    it.kind = kind;
    it.first = static_cast<uint32_t>(kind == DrawItem::Kind::text ? texts.size() : vertices.size());
    items.push_back(it);
  }
}

void DrawList::triangle(Vec2 a, Rgba8 ca, Vec2 b, Rgba8 cb, Vec2 c, Rgba8 cc) {
  open(DrawItem::Kind::triangles);
  vertices.push_back({a.x, a.y, ca});
  vertices.push_back({b.x, b.y, cb});
  vertices.push_back({c.x, c.y, cc});
  items.back().count += 3;
}

void DrawList::triangle(Vec2 a, Vec2 b, Vec2 c, Rgba8 color) { triangle(a, color, b, color, c, color); }

void DrawList::rect(ScreenRect r, Rgba8 color) {
  Vec2 a{r.x, r.y}, b{r.x + r.w, r.y}, c{r.x + r.w, r.y + r.h}, d{r.x, r.y + r.h};
  triangle(a, b, c, color);
  triangle(a, c, d, color);
}

void DrawList::convex(const std::vector<Vec2>& p, Rgba8 color) {
  // n points give n - 2 triangles, and fewer than three give none. Writing i + 1 < size rather
  // than i < size - 1 keeps an empty list from wrapping the unsigned size.
  for (size_t i = 1; i + 1 < p.size(); ++i) triangle(p[0], p[i], p[i + 1], color);
}

void DrawList::roundedRect(ScreenRect r, float radius, Rgba8 color) {
  // A larger radius would push the corner centres past each other and fold the outline.
  radius = std::min(radius, std::min(r.w, r.h) / 2);
  std::vector<Vec2> pts;
  // Listed in the order the angle sweeps them with y down: lower right, lower left, upper left,
  // upper right. Another order would make the outline cross itself.
  const Vec2 corners[4] = {{r.x + r.w - radius, r.y + r.h - radius},
                           {r.x + radius, r.y + r.h - radius},
                           {r.x + radius, r.y + radius},
                           {r.x + r.w - radius, r.y + radius}};
  // Corner c covers the quarter turn from c x 90 degrees in six points. The straight sides come
  // from joining one corner's last point to the next one's first: 24 points in all.
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= 5; ++i) {
      float a = (static_cast<float>(c) + static_cast<float>(i) / 5.0f) * kPi / 2;
      pts.push_back({corners[c].x + radius * std::cos(a), corners[c].y + radius * std::sin(a)});
    }
  convex(pts, color);
}

void DrawList::disc(Vec2 centre, float radius, Rgba8 color, int segments) {
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    triangle(centre, {centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)},
             {centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)}, color);
  }
}

void DrawList::ring(Vec2 c, float outer, float inner, Rgba8 color, float a0, float a1, int segments) {
  // An arc gets its share of a full turn's segments, at least two: 1.8 radians at 24 segments is
  // 6.9, rounded up to 7.
  const int n = std::max(2, static_cast<int>(std::ceil(static_cast<float>(segments) * (a1 - a0) / (2 * kPi))));
  for (int i = 0; i < n; ++i) {
    float s = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
    float e = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(n);
    Vec2 o0{c.x + outer * std::cos(s), c.y + outer * std::sin(s)}, o1{c.x + outer * std::cos(e), c.y + outer * std::sin(e)};
    Vec2 i0{c.x + inner * std::cos(s), c.y + inner * std::sin(s)}, i1{c.x + inner * std::cos(e), c.y + inner * std::sin(e)};
    // Each slice is a four-sided piece between the radii, cut along the diagonal from o0 to i1.
    triangle(o0, o1, i1, color);
    triangle(o0, i1, i0, color);
  }
}

void DrawList::line(Vec2 a, Vec2 b, float width, Rgba8 color) {
  Vec2 d = (b - a).normalized();
  // Without a direction there is no side to widen towards, so nothing is drawn, not even the caps.
  if (d.x == 0 && d.y == 0) return;
  // Square caps half a width long, so that joined strokes close their corners.
  Vec2 n{-d.y * width / 2, d.x * width / 2};
  a = a - d * (width / 2);
  b = b + d * (width / 2);
  triangle(a + n, b + n, b - n, color);
  triangle(a + n, b - n, a - n, color);
}

void DrawList::text(TextRun run) {
  // Texts that follow each other share one item, whose count grows with each run.
  open(DrawItem::Kind::text);
  texts.push_back(std::move(run));
  items.back().count += 1;
}

// ---- layout, bounds, camera ----

ScreenRect LayoutFit::toScreen(const Rect& r) const {
  // With y up, the rectangle's top edge is y + h, and that edge becomes the screen's top left. At
  // scale 1, kBoardArea (y 264, height 554) starts at 960 - 818 = 142.
  return {offsetX + r.x * scale, offsetY + (layoutH - (r.y + r.h)) * scale, r.w * scale, r.h * scale};
}

LayoutFit fitLayout(float screenW, float screenH, float layoutW, float layoutH) {
  LayoutFit f;
  f.layoutW = layoutW;
  f.layoutH = layoutH;
  // A window without area keeps scale 1 and no offset, so toLayout() never divides by a zero
  // scale.
  if (screenW <= 0 || screenH <= 0 || layoutW <= 0 || layoutH <= 0) return f;
  // The tighter direction decides and the other is centred: 540 x 960 on 1080 x 2400 gives min(2,
  // 2.5) = 2 and 240 pixels free above and below.
  f.scale = std::min(screenW / layoutW, screenH / layoutH);
  f.offsetX = (screenW - layoutW * f.scale) / 2;
  f.offsetY = (screenH - layoutH * f.scale) / 2;
  return f;
}

void Bounds::add(Vec3 p) {
  // The first point replaces both corners; otherwise the zeros they start from would pull the
  // origin into every box.
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

bool Camera::project(Vec3 world, Vec3& out) const {
  Vec3 v = world - position;
  float z = dot(v, forward);
  // Tested before the division, since a depth at or below zero would blow up or mirror the point.
  // `out` is left untouched on failure.
  if (z < near) return false;
  out = {centre.x + focal * dot(v, right) / z, centre.y - focal * dot(v, up) / z, z};
  return true;
}

Camera fitCamera(const Bounds& given, const ScreenRect& area, const CameraSetup& setup) {
  Bounds b = given;
  // With nothing to frame, a cube of side 2 round the origin still yields a usable camera.
  if (b.empty) {
    b.add({-1, -1, -1});
    b.add({1, 1, 1});
  }
  const float pitch = setup.pitchDegrees * kPi / 180;
  Camera cam;
  // The view tips down from +z by the pitch and never turns sideways, so right stays the x axis.
  // The three axes are perpendicular unit vectors, as project() needs. At 72 degrees, forward is
  // about (0, -0.95, 0.31).
  cam.forward = {0, -std::sin(pitch), std::cos(pitch)};
  cam.up = {0, std::cos(pitch), std::sin(pitch)};
  cam.right = {1, 0, 0};
  cam.centre = area.centre();
  // Dividing by 360 halves the angle and converts it to radians in one step. The field of view
  // spans the area's height, not the screen's: 554 pixels at 30 degrees give 277 / tan 15, about
  // 1034.
  cam.focal = (area.h / 2) / std::tan(setup.fovDegrees * kPi / 360);
  const Vec3 target = b.centre();
  const float mx = area.w * setup.margin, my = area.h * setup.margin;
  // Moves the camera to distance d as a side effect and tests it there, so after the search the
  // camera stands wherever the last try left it.
  auto fits = [&](float d) {
    cam.position = target - cam.forward * d;
    for (int i = 0; i < 8; ++i) {
      // The three low bits of i choose min or max on each axis, which runs through all eight
      // corners.
      Vec3 corner{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
      Vec3 s;
      if (!cam.project(corner, s)) return false;
      if (s.x < area.x + mx || s.x > area.x + area.w - mx || s.y < area.y + my || s.y > area.y + area.h - my)
        return false;
    }
    return true;
  };
  // Halves the range between a distance taken as too near and one taken as far enough, relying on
  // a box that fits still fitting from farther back. Forty halvings go below a float's precision.
  float lo = 0.1f, hi = 1000;
  for (int i = 0; i < 40; ++i) {
    float mid = (lo + hi) / 2;
    if (fits(mid))
      hi = mid;
    else
      lo = mid;
  }
  // hi is the nearest distance that passed the test, whereas the last one tried may have failed.
  // If none passed, it is still 1000.
  cam.position = target - cam.forward * hi;
  return cam;
}

// Without a matching renderer the result stays empty, which fitCamera() accepts.
Bounds sceneBounds(const World& world, const GameObject* root) {
  Bounds b;
  for (MeshRenderer* r : world.findAll<MeshRenderer>()) {
    if (!r->enabled()) continue;
    if (root && !under(r->transform(), root)) continue;
    Vec3 p = r->transform().position();
    b.add(p - Vec3{0.5f, 0.5f, 0.5f});
    b.add(p + Vec3{0.5f, 0.5f, 0.5f});
  }
  return b;
}

Color shade(Color c, Vec3 n) {
  static const Vec3 light = Vec3{-0.45f, 1.0f, -0.65f}.normalized();
  // The normal must have length 1. Brightness runs from 0.42 facing away from the light to 1.04
  // straight at it, hence the cap at 1 below; an upward face gets about 0.91.
  float k = 0.42f + 0.62f * std::max(0.0f, dot(n, light));
  auto f = [k](float v) { return std::min(1.0f, v * k); };
  return {f(c.r), f(c.g), f(c.b), c.a};
}

// ---- the scene ----

namespace {

// One part of one mesh. `first` and `count` point into the scratch vertices, so sorting moves
// these small records and not the triangles.
struct Piece {
  float distance;
  int rank;  // 0 floor tiles, 1 and up marks on them, then everything standing
  uint32_t first, count;
};

// An object's local-to-world map as an origin and three axes.
struct Affine {
  Vec3 o, x, y, z;
  Vec3 operator()(Vec3 p) const { return o + x * p.x + y * p.y + z * p.z; }
};

// Four transformed points describe the whole map, so each mesh corner afterwards costs a few
// multiplications instead of a walk through the transform.
Affine affineOf(const Transform& t) {
  Affine m;
  m.o = t.transformPoint({0, 0, 0});
  m.x = t.transformPoint({1, 0, 0}) - m.o;
  m.y = t.transformPoint({0, 1, 0}) - m.o;
  m.z = t.transformPoint({0, 0, 1}) - m.o;
  return m;
}

// Has to stay above every floorLayer, or standing parts would be painted under marks on the floor.
constexpr int kStanding = 1 << 20;

// The meshes under `band` (inBand) or all the others, as `cam` sees them.
void addMeshes(const World& world, const Camera& cam, const GameObject* band, bool inBand, std::vector<Piece>& pieces,
               std::vector<DrawVertex>& verts) {
  for (MeshRenderer* r : world.findAll<MeshRenderer>()) {
    if (!r->enabled()) continue;
    // Without a band every mesh passes. With one, the two calls split the scene so that each mesh
    // is drawn by exactly one camera.
    if (band && under(r->transform(), band) != inBand) continue;
    const Affine m = affineOf(r->transform());
    // A piece scaled flat to nothing (a title connector before it grows) shows nothing.
    if (m.x.sqrLength() < 1e-10f || m.y.sqrLength() < 1e-10f || m.z.sqrLength() < 1e-10f) continue;
    // A mirrored object (negative triple product) reverses its faces' winding; this sign turns
    // their normals outwards again.
    const float handed = dot(m.x, cross(m.y, m.z)) < 0 ? -1.0f : 1.0f;
    const Color base = r->drawColor();
    for (const ShapePart& part : meshShape(r->mesh).parts) {
      // White parts ignore the object's own colour, its alpha included; the part's alpha still
      // applies to both kinds.
      Color c = part.white ? Color::white() : Color{base.r * part.tint, base.g * part.tint, base.b * part.tint, base.a};
      c.a *= part.alpha;
      if (c.a <= 0) continue;
      const uint32_t first = static_cast<uint32_t>(verts.size());
      for (const Face& f : part.faces) {
        Vec3 a = m(f.a), b = m(f.b), cc = m(f.c);
        Vec3 n = cross(b - a, cc - a) * handed;
        // A face with hardly any area has no dependable normal to scale to length 1.
        if (n.sqrLength() < 1e-14f) continue;
        n = n.normalized();
        const bool facing = dot(n, cam.position - a) > 0;
        // The far side of a solid part is hidden by its near side and is dropped. An open part
        // shows both sides, so its normal is turned to the viewer and lit from there.
        if (!facing) {
          if (part.solid) continue;
          n = -n;
        }
        Vec3 pa, pb, pc;
        // Triangles are not clipped: one corner nearer than the near plane drops the whole face.
        if (!cam.project(a, pa) || !cam.project(b, pb) || !cam.project(cc, pc)) continue;
        const Rgba8 lit = toRgba8(shade(c, n));
        verts.push_back({pa.x, pa.y, lit});
        verts.push_back({pb.x, pb.y, lit});
        verts.push_back({pc.x, pc.y, lit});
      }
      const uint32_t count = static_cast<uint32_t>(verts.size()) - first;
      // Distance is taken once, at the part's centre, so parts are sorted against each other while
      // the faces inside one keep the mesh's order.
      if (count > 0) pieces.push_back({(m(part.centre) - cam.position).length(), part.floor ? part.floorLayer : kStanding,
                                      first, count});
    }
  }
}

void addWorldTexts(const World& world, const Camera& cam, DrawList& out) {
  for (TextMesh* t : world.findAll<TextMesh>()) {
    if (!t->enabled() || t->text.empty()) continue;
    const Transform& tr = t->transform();
    // The absolute value keeps a mirrored object's text readable; under 0.02 it is too narrow to
    // show, and above 4 it grows no wider.
    const float stretch = std::min(4.0f, std::fabs(tr.lossyScale().x));
    if (stretch < 0.02f) continue;
    // The text faces the viewer and stands on its object's point, whatever the view's pitch.
    Vec3 s;
    if (!cam.project(tr.position(), s)) continue;
    TextRun run;
    run.text = t->text;
    // Focal length over depth is the number of pixels one world unit covers there.
    run.pixelSize = 0.7f * t->size * cam.focal / s.z;
    // A box without size is only a point to centre on, raised by 0.8 of the text's height;
    // wrapping is off because there is no width to wrap to.
    run.box = {s.x, s.y - 0.8f * run.pixelSize, 0, 0};
    run.color = toRgba8(t->color);
    run.stretchX = stretch;
    run.wrap = false;
    run.source = t->gameObject().name;
    out.text(std::move(run));
  }
}

void addSprites(const World& world, const DrawOptions& o, DrawList& out) {
  std::vector<SpriteRenderer*> sprites = world.findAll<SpriteRenderer>();
  // Lower orders go first and end up underneath; a stable sort leaves equal orders in the scene's
  // order instead of letting them swap between frames.
  std::stable_sort(sprites.begin(), sprites.end(),
                   [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->order < b->order; });
  for (SpriteRenderer* s : sprites) {
    if (!s->enabled() || s->color.a <= 0) continue;
    // A fade covers the whole output wherever its object stands, so it is never projected and
    // cannot be lost behind the camera.
    if (s->sprite == "fade") {
      out.rect({0, 0, o.screenW, o.screenH}, toRgba8(s->color));
      continue;
    }
    Vec3 p;
    if (!o.camera.project(s->transform().position(), p)) continue;
    paintWorldSprite(out, s->sprite, {p.x, p.y}, 0.9f * o.camera.focal / p.z, toRgba8(s->color));
  }
}

// Adds the object's position to its rectangle, so moving the object slides the control while
// `rect` stays as set.
Rect shifted(const Control& c) {
  Rect r = c.rect;
  const Vec3 p = c.transform().position();
  r.x += p.x;
  r.y += p.y;
  return r;
}

// Exact comparison: a caption must be given the very same numbers as its button, as nearly equal
// ones do not count.
bool sameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// A caption: a text laid over its button's own rectangle.
const Image* captionOf(const Text& t) {
  const Transform* parent = t.transform().parent();
  if (!parent) return nullptr;
  const Image* img = parent->gameObject().getComponent<Image>();
  return img && sameRect(img->rect, t.rect) ? img : nullptr;
}

// On a wide button the caption leaves the button's icon its square.
const Image* captionedImage(const Text& t) {
  const Image* img = captionOf(t);
  // 300 x 100 counts as wide; 120 x 100 does not, and there caption and icon share the whole face.
  return img && img->rect.w > img->rect.h * 1.5f ? img : nullptr;
}

bool hasCaption(const Image& img) {
  for (const Transform* c : img.transform().children()) {
    const Text* t = c->gameObject().getComponent<Text>();
    // A hidden caption frees the whole button for the icon.
    if (t && c->gameObject().activeSelf() && captionedImage(*t) == &img) return true;
  }
  return false;
}

void addImage(const Image& img, const LayoutFit& fit, DrawList& out) {
  Color c = img.color;
  const Button* button = img.gameObject().getComponent<Button>();
  // An image under a button that targets another graphic is painted as a plain image, neither
  // framed nor greyed.
  if (button && button->targetGraphic.get() != &img) button = nullptr;
  if (button && !button->interactable) {
    // Greyed out, as a button the player cannot press.
    c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a * 0.35f};
  }
  if (c.a <= 0) return;
  const ScreenRect box = fit.toScreen(shifted(img));
  const Rgba8 ink = toRgba8(c);
  if (!button || img.sprite == "panel") {
    paintSprite(out, img.sprite, box, ink);
    return;
  }
  const float radius = std::min(box.w, box.h) * 0.24f, edge = std::max(1.5f, 2.5f * fit.scale);
  out.roundedRect(box, radius, ink);
  // The frame is what remains of the first plate round this darker one. Taking the edge off the
  // radius too keeps the frame equally wide round the corners.
  out.roundedRect({box.x + edge, box.y + edge, box.w - 2 * edge, box.h - 2 * edge}, radius - edge,
                  toRgba8({c.r * 0.18f, c.g * 0.18f, c.b * 0.2f, std::min(1.0f, c.a * 0.92f)}));
  ScreenRect icon = box;
  // On 300 x 100 the icon gets a 100-pixel square starting 8 from the left, and the inset below
  // leaves 80 of it to paint.
  if (hasCaption(img)) icon = {box.x + box.h * 0.08f, box.y, box.h, box.h};
  const float inset = icon.h * 0.1f;
  paintSprite(out, img.sprite, {icon.x + inset, icon.y + inset, icon.w - 2 * inset, icon.h - 2 * inset}, ink);
}

void addText(const Text& t, const LayoutFit& fit, DrawList& out) {
  if (t.text.empty() || t.color.a <= 0) return;
  ScreenRect box = fit.toScreen(shifted(t));
  std::string group;
  if (const Image* img = captionOf(t)) {
    // The buttons of one menu share one caption size.
    const Transform* menu = img->transform().parent();
    // The group is named after the object holding the button, so menus of equal name share one
    // size; a button without a parent uses its own name.
    group = menu ? menu->gameObject().name : img->gameObject().name;
  }
  // Only wide buttons give up room: on 300 x 100 the text starts 105 in and keeps 180, leaving 15
  // free at the right.
  if (captionedImage(t)) {
    const float icon = box.h * 1.05f;
    box.x += icon;
    box.w -= icon + box.h * 0.15f;
  }
  TextRun run;
  run.text = t.text;
  run.box = box;
  run.pixelSize = t.fontSize * fit.scale;
  run.color = toRgba8(t.color);
  run.source = t.gameObject().name;
  run.sizeGroup = std::move(group);
  out.text(std::move(run));
}

}  // namespace

void buildDrawList(const World& world, const DrawOptions& o, DrawList& out) {
  out.reset();
  out.clear = toRgba8(o.background);

  // Kept between frames to reuse their memory, one pair for each thread; both are emptied before
  // each pass.
  thread_local std::vector<Piece> pieces;
  thread_local std::vector<DrawVertex> scratch;
  // The main scene goes first, so the band's pieces are painted over it. Each pass is sorted on
  // its own, as distances from two cameras do not compare.
  for (bool band : {false, true}) {
    if (band && !o.bandRoot) break;
    pieces.clear();
    scratch.clear();
    addMeshes(world, band ? o.bandCamera : o.camera, o.bandRoot, band, pieces, scratch);
    // Painter's order: the floor tiles first, then the marks that lie on them (whatever the
    // board effect does to the tiles' height or place), then far to near; ties keep scene order.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
      if (a.rank != b.rank) return a.rank < b.rank;
      return a.distance > b.distance;
    });
    if (pieces.empty()) continue;
    DrawItem it;
    it.first = static_cast<uint32_t>(out.vertices.size());
    // Copies the triangles out in sorted order. The finished item is pushed directly, and later
    // triangles from the primitives simply extend it.
    for (const Piece& p : pieces) {
      out.vertices.insert(out.vertices.end(), scratch.begin() + p.first, scratch.begin() + p.first + p.count);
      it.count += p.count;
    }
    out.items.push_back(it);
  }

  // The order of these steps is the order of the layers: world texts over the meshes, sprites over
  // both, then the controls, so a fade darkens the scene but not the interface.
  addWorldTexts(world, o.camera, out);
  addSprites(world, o, out);
  if (!o.ui) return;
  for (Control* c : world.findAll<Control>()) {
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<Image*>(c))
      addImage(*img, o.layout, out);
    else if (auto* t = dynamic_cast<Text*>(c))
      addText(*t, o.layout, out);
  }
}

uint64_t drawListDigest(const DrawList& list) {
  uint64_t h = 1469598103934665603ull;
  // Folds in one byte at a time, so order matters as well as content. Floats go in as raw bytes,
  // and even the smallest shift changes the result.
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (const DrawVertex& v : list.vertices) {
    mix(&v.x, sizeof v.x);
    mix(&v.y, sizeof v.y);
    mix(&v.color, sizeof v.color);
  }
  for (const TextRun& t : list.texts) {
    mix(t.text.data(), t.text.size());
    mix(&t.box, sizeof t.box);
    mix(&t.pixelSize, sizeof t.pixelSize);
    mix(&t.color, sizeof t.color);
    mix(&t.stretchX, sizeof t.stretchX);
  }
  mix(&list.clear, sizeof list.clear);
  return h;
}

std::string textRunKey(const TextRun& run, int pixelSize, int languageID) {
  // The separator keeps fields from running together: text "1" at size 23 and text "12" at size 3
  // would otherwise both begin with 123.
  std::string key = run.text + '\x1f' + std::to_string(pixelSize) + '\x1f' + std::to_string(languageID);
  // The box counts in whole pixels, so widths of 180.2 and 180.9 share a key. Colour and stretch
  // are left out, and runs that differ only there share one too.
  if (run.wrap)
    key += '\x1f' + std::to_string(static_cast<int>(run.box.w)) + 'x' + std::to_string(static_cast<int>(run.box.h));
  return key;
}

}  // namespace pf
