// The user interface's images, drawn as shapes: no image files, crisp at any scale.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "platform/draw_shapes.h"

namespace pf {

namespace {

constexpr float kPi = 3.14159265f;

// Draws in a unit square (u right, v down) mapped onto a square of the screen.
struct Pen {
  // Borrowed, not owned: a pen lives for one paint call and appends straight to the caller's list.
  DrawList& out;
  ScreenRect sq;
  Rgba8 color;
  Vec2 p(float u, float v) const { return {sq.x + u * sq.w, sq.y + v * sq.h}; }
  // Lengths scale by the width alone, which is right only because both callers hand over a square.
  // On an oblong, discs and stroke widths would no longer match the points.
  float len(float f) const { return f * sq.w; }
  void line(float u0, float v0, float u1, float v1, float w) const { out.line(p(u0, v0), p(u1, v1), len(w), color); }
  void disc(float u, float v, float r) const { out.disc(p(u, v), len(r), color); }
  // Angles pass through unscaled. Since v runs down, a growing angle turns clockwise on screen: 0
  // is right, pi/2 is down, -pi/2 is up.
  void ring(float u, float v, float r0, float r1, float a0 = 0, float a1 = 2 * kPi) const {
    out.ring(p(u, v), len(r0), len(r1), color, a0, a1);
  }
  // The points must go round a convex outline in order, because they are filled as a fan from the
  // first one. Concave figures are put together from several calls.
  void poly(std::initializer_list<Vec2> uv) const {
    std::vector<Vec2> pts;
    for (Vec2 q : uv) pts.push_back(p(q.x, q.y));
    out.convex(pts, color);
  }
  // The stroke that turns an icon into its "off" twin, drawn last so that it lies over the figure.
  void slash() const { line(0.2f, 0.8f, 0.8f, 0.2f, 0.08f); }
};

void note(const Pen& d) {
  d.disc(0.37f, 0.68f, 0.1f);
  d.disc(0.67f, 0.62f, 0.1f);
  d.line(0.45f, 0.68f, 0.45f, 0.3f, 0.06f);
  d.line(0.75f, 0.62f, 0.75f, 0.24f, 0.06f);
  d.poly({{0.42f, 0.26f}, {0.78f, 0.2f}, {0.78f, 0.31f}, {0.42f, 0.37f}});
}

// Two pieces because the whole outline bends inwards where the box meets the cone at u = 0.34,
// which a single convex fill could not follow.
void speaker(const Pen& d) {
  d.poly({{0.2f, 0.4f}, {0.34f, 0.4f}, {0.34f, 0.6f}, {0.2f, 0.6f}});
  d.poly({{0.34f, 0.4f}, {0.5f, 0.24f}, {0.5f, 0.76f}, {0.34f, 0.6f}});
}

void phone(const Pen& d) {
  d.line(0.39f, 0.22f, 0.61f, 0.22f, 0.06f);
  d.line(0.39f, 0.78f, 0.61f, 0.78f, 0.06f);
  d.line(0.39f, 0.19f, 0.39f, 0.81f, 0.06f);
  d.line(0.61f, 0.19f, 0.61f, 0.81f, 0.06f);
  d.disc(0.5f, 0.7f, 0.03f);
}

// The filler's lower edge at 0.7 is also the lowest point of both outer discs (0.57 + 0.13 and
// 0.58 + 0.12), so the base comes out flat. Move one and the others must follow.
void cloud(const Pen& d) {
  d.disc(0.36f, 0.57f, 0.13f);
  d.disc(0.53f, 0.47f, 0.18f);
  d.disc(0.69f, 0.58f, 0.12f);
  d.poly({{0.36f, 0.52f}, {0.69f, 0.52f}, {0.69f, 0.7f}, {0.36f, 0.7f}});
}

void circle(const Pen& d) { d.ring(0.5f, 0.5f, 0.33f, 0.27f); }

// A star as a fan from its centre.
void star(const Pen& d, float outer, float inner) {
  // The centre sits a little low because a five-pointed star reaches its full radius upwards but
  // only about 0.81 of it downwards. With outer 0.4 it spans v from 0.13 to about 0.85, nearly
  // even margins.
  Vec2 c = d.p(0.5f, 0.53f);
  std::vector<Vec2> rim;
  // Ten rim points 36 degrees apart, starting straight up: even ones are tips, odd ones the
  // notches between them.
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
    float r = d.len(i % 2 == 0 ? outer : inner);
    rim.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  // The outline is concave, so poly() would fill its notches; from the centre every rim point is
  // in plain sight. The modulo joins point 9 back to point 0 and closes the star.
  for (int i = 0; i < 10; ++i) d.out.triangle(c, rim[static_cast<size_t>(i)], rim[static_cast<size_t>((i + 1) % 10)], d.color);
}

// An arrow turning back on itself, its head at angle a0 (clockwise on screen from the right)
// pointing along (du, dv): undo (the upper half turn) and restart (three quarters of one).
void turnArrow(const Pen& d, float a0, float du, float dv) {
  // The arc always ends at the right, angle 2 pi, so a0 alone sets its length: pi leaves the upper
  // half, pi / 2 leaves everything but the lower right quarter.
  d.ring(0.5f, 0.52f, 0.27f, 0.2f, a0, 2 * kPi);
  // 0.235 is midway between the radii 0.27 and 0.2, which centres the head on the band.
  const float u = 0.5f + 0.235f * std::cos(a0), v = 0.52f + 0.235f * std::sin(a0);
  // The base lies across (du, dv) and the tip ahead along it, so that vector must have length 1 to
  // keep the head's proportions. For undo, (0, 1) at angle pi puts the base from u = 0.135 to
  // 0.395 at v = 0.52 and the tip at v = 0.68, pointing down.
  d.poly({{u - 0.13f * dv, v + 0.13f * du}, {u + 0.13f * dv, v - 0.13f * du}, {u + 0.16f * du, v + 0.16f * dv}});
}

// The colour marks: one shape for each colour of a level's palette, the same on a block
// and on its targets. Past the eight shapes, a shape repeats with one bar beside it for each
// round (a palette has at most 26 colours).
void markShape(const Pen& d, int shape) {
  // Shape 17 gets 17 / 8 = 2 bars, at u = 0.98 and 1.12, and the figure of 17 % 8 = 1, the
  // triangle. The bars run past the right edge of the unit square, so a mark needs free room
  // there.
  for (int bar = 0; bar < shape / 8; ++bar) {
    const float u = 0.98f + 0.14f * static_cast<float>(bar);
    d.line(u, 0.2f, u, 0.8f, 0.09f);
  }
  switch (shape % 8) {
    case 0: d.disc(0.5f, 0.5f, 0.3f); break;
    case 1: d.poly({{0.5f, 0.16f}, {0.85f, 0.8f}, {0.15f, 0.8f}}); break;
    case 2: d.poly({{0.22f, 0.22f}, {0.78f, 0.22f}, {0.78f, 0.78f}, {0.22f, 0.78f}}); break;
    case 3: d.poly({{0.5f, 0.12f}, {0.88f, 0.5f}, {0.5f, 0.88f}, {0.12f, 0.5f}}); break;
    case 4: star(d, 0.4f, 0.17f); break;
    case 5:
      d.line(0.5f, 0.15f, 0.5f, 0.85f, 0.2f);
      d.line(0.15f, 0.5f, 0.85f, 0.5f, 0.2f);
      break;
    case 6: d.ring(0.5f, 0.5f, 0.33f, 0.18f); break;
    default:
      d.line(0.2f, 0.2f, 0.8f, 0.8f, 0.18f);
      d.line(0.8f, 0.2f, 0.2f, 0.8f, 0.18f);
  }
}

using Painter = std::function<void(const Pen&)>;

// Built on the first call and shared from then on. Lookup and drawing both read this one table, so
// an icon added here is known and painted without further changes.
const std::map<std::string, Painter>& painters() {
  static const std::map<std::string, Painter> m = {
      {"next", [](const Pen& d) {
         d.line(0.38f, 0.24f, 0.64f, 0.5f, 0.11f);
         d.line(0.64f, 0.5f, 0.38f, 0.76f, 0.11f);
       }},
      {"previous", [](const Pen& d) {
         d.line(0.62f, 0.24f, 0.36f, 0.5f, 0.11f);
         d.line(0.36f, 0.5f, 0.62f, 0.76f, 0.11f);
       }},
      {"menu", [](const Pen& d) {
         for (float v : {0.32f, 0.5f, 0.68f}) d.line(0.26f, v, 0.74f, v, 0.08f);
       }},
      {"close", [](const Pen& d) {
         d.line(0.3f, 0.3f, 0.7f, 0.7f, 0.1f);
         d.line(0.7f, 0.3f, 0.3f, 0.7f, 0.1f);
       }},
      {"music-on", [](const Pen& d) { note(d); }},
      {"music-off", [](const Pen& d) {
         note(d);
         d.slash();
       }},
      {"sound-on", [](const Pen& d) {
         speaker(d);
         // Two sound waves as arcs round the middle, each reaching about 52 degrees above and
         // below the rightward direction.
         d.ring(0.5f, 0.5f, 0.2f, 0.15f, -0.9f, 0.9f);
         d.ring(0.5f, 0.5f, 0.32f, 0.27f, -0.9f, 0.9f);
       }},
      {"sound-off", [](const Pen& d) {
         speaker(d);
         // A small cross stands where the waves would be, instead of the slash the other "off"
         // icons use.
         d.line(0.6f, 0.38f, 0.82f, 0.62f, 0.07f);
         d.line(0.82f, 0.38f, 0.6f, 0.62f, 0.07f);
       }},
      {"haptic-on", [](const Pen& d) {
         phone(d);
         // The sign mirrors the shake marks about the middle: the long ones at u = 0.28 and 0.72,
         // the short ones at 0.2 and 0.8.
         for (float s : {-1.f, 1.f}) {
           d.line(0.5f + s * 0.22f, 0.38f, 0.5f + s * 0.22f, 0.62f, 0.05f);
           d.line(0.5f + s * 0.3f, 0.44f, 0.5f + s * 0.3f, 0.56f, 0.05f);
         }
       }},
      {"haptic-off", [](const Pen& d) {
         phone(d);
         d.slash();
       }},
      {"cloud-on", [](const Pen& d) { cloud(d); }},
      {"cloud-off", [](const Pen& d) {
         cloud(d);
         d.slash();
       }},
      {"rate", [](const Pen& d) { star(d, 0.34f, 0.14f); }},
      {"share", [](const Pen& d) {
         d.line(0.68f, 0.28f, 0.32f, 0.5f, 0.05f);
         d.line(0.32f, 0.5f, 0.68f, 0.72f, 0.05f);
         d.disc(0.68f, 0.28f, 0.09f);
         d.disc(0.32f, 0.5f, 0.09f);
         d.disc(0.68f, 0.72f, 0.09f);
       }},
      {"daily", [](const Pen& d) {  // a calendar leaf with the day marked
         d.line(0.24f, 0.3f, 0.76f, 0.3f, 0.06f);
         d.line(0.24f, 0.78f, 0.76f, 0.78f, 0.06f);
         d.line(0.24f, 0.27f, 0.24f, 0.81f, 0.06f);
         d.line(0.76f, 0.27f, 0.76f, 0.81f, 0.06f);
         d.line(0.24f, 0.42f, 0.76f, 0.42f, 0.05f);
         d.line(0.37f, 0.2f, 0.37f, 0.34f, 0.06f);
         d.line(0.63f, 0.2f, 0.63f, 0.34f, 0.06f);
         d.disc(0.6f, 0.62f, 0.07f);
       }},
      {"credits", [](const Pen& d) {
         circle(d);
         d.disc(0.5f, 0.34f, 0.05f);
         d.line(0.5f, 0.45f, 0.5f, 0.7f, 0.08f);
       }},
      {"ok", [](const Pen& d) {
         d.line(0.27f, 0.52f, 0.44f, 0.69f, 0.1f);
         d.line(0.44f, 0.69f, 0.75f, 0.33f, 0.1f);
       }},
      {"later", [](const Pen& d) {
         circle(d);
         d.line(0.5f, 0.52f, 0.5f, 0.3f, 0.06f);
         d.line(0.5f, 0.52f, 0.66f, 0.58f, 0.06f);
       }},
      {"back", [](const Pen& d) {
         d.line(0.74f, 0.5f, 0.3f, 0.5f, 0.09f);
         d.line(0.28f, 0.5f, 0.48f, 0.3f, 0.09f);
         d.line(0.28f, 0.5f, 0.48f, 0.7f, 0.09f);
       }},
      {"link", [](const Pen& d) {
         d.ring(0.4f, 0.58f, 0.17f, 0.11f);
         d.ring(0.6f, 0.42f, 0.17f, 0.11f);
       }},
      {"undo", [](const Pen& d) { turnArrow(d, kPi, 0, 1); }},
      {"restart", [](const Pen& d) { turnArrow(d, 0.5f * kPi, -1, 0); }},
      {"hint", [](const Pen& d) {
         d.disc(0.5f, 0.42f, 0.2f);
         d.line(0.42f, 0.68f, 0.58f, 0.68f, 0.06f);
         d.line(0.44f, 0.78f, 0.56f, 0.78f, 0.06f);
       }},
      {"levels", [](const Pen& d) {
         // Four squares of side 0.24, centred a third of the way in from each edge, with a gap of
         // 0.1 between them.
         for (float u : {0.33f, 0.67f})
           for (float v : {0.33f, 0.67f}) d.poly({{u - 0.12f, v - 0.12f}, {u + 0.12f, v - 0.12f}, {u + 0.12f, v + 0.12f}, {u - 0.12f, v + 0.12f}});
       }},
      {"level", [](const Pen&) {}},  // a level's button: its number is its face
      {"marks-on", [](const Pen& d) {
         d.poly({{0.3f, 0.25f}, {0.48f, 0.55f}, {0.12f, 0.55f}});
         d.disc(0.68f, 0.4f, 0.14f);
         d.poly({{0.36f, 0.62f}, {0.64f, 0.62f}, {0.64f, 0.86f}, {0.36f, 0.86f}});
       }},
      {"marks-off", [](const Pen& d) {
         d.poly({{0.3f, 0.25f}, {0.48f, 0.55f}, {0.12f, 0.55f}});
         d.disc(0.68f, 0.4f, 0.14f);
         d.poly({{0.36f, 0.62f}, {0.64f, 0.62f}, {0.64f, 0.86f}, {0.36f, 0.86f}});
         d.slash();
       }},
      {"language", [](const Pen& d) {
         // A globe: its rim, the equator and a meridian.
         circle(d);
         d.line(0.2f, 0.5f, 0.8f, 0.5f, 0.05f);
         d.line(0.5f, 0.18f, 0.5f, 0.82f, 0.05f);
       }},
  };
  return m;
}

}  // namespace

// Covers what paintSprite() draws by name. The "mark-" and "hand-" names belong to
// paintWorldSprite() and are not known here.
bool isKnownSprite(const std::string& sprite) {
  return sprite == "panel" || sprite == "fade" || painters().count(sprite) > 0;
}

void paintSprite(DrawList& out, const std::string& sprite, ScreenRect box, Rgba8 color) {
  // These two fill the whole box, whatever its proportions; icons are kept square below.
  if (sprite == "panel" || sprite == "fade") {
    out.rect(box, color);
    return;
  }
  // The largest square that fits, centred: a box of 200 x 80 gives a side of 80 that starts 60 in
  // from the left.
  const float side = std::min(box.w, box.h);
  Pen pen{out, {box.x + (box.w - side) / 2, box.y + (box.h - side) / 2, side, side}, color};
  auto it = painters().find(sprite);
  if (it != painters().end()) {
    it->second(pen);
    return;
  }
  // A name without a painter shows as an empty square outline, so a wrong name is visible on
  // screen and stops nothing.
  pen.line(0.3f, 0.3f, 0.7f, 0.3f, 0.05f);
  pen.line(0.3f, 0.7f, 0.7f, 0.7f, 0.05f);
  pen.line(0.3f, 0.3f, 0.3f, 0.7f, 0.05f);
  pen.line(0.7f, 0.3f, 0.7f, 0.7f, 0.05f);
}

void paintWorldSprite(DrawList& out, const std::string& sprite, Vec2 at, float size, Rgba8 color) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // "mark-9" then parses as 9: a triangle with one bar. A tail that is no number parses as 0, the
  // disc.
  if (sprite.rfind("mark-", 0) == 0) {
    const float side = size * 0.42f;
    markShape(Pen{out, {at.x - side / 2, at.y - side / 2, side, side}, color}, std::atoi(sprite.c_str() + 5));
    return;
  }
  // A tutorial hand: a fingertip and the way to swipe.
  Vec2 dir = sprite == "hand-up" ? Vec2{0, -1} : sprite == "hand-right" ? Vec2{1, 0} : Vec2{};
  if (sprite == "hand-down") dir = {0, 1};
  if (sprite == "hand-left") dir = {-1, 0};
  // A swipe down starts above its place and ends on it: the hand's place is in front of the
  // board, and its arrow keeps to the room the view leaves there.
  if (dir.y > 0) at.y -= size * 0.87f;
  Rgba8 soft = color;
  // A third of the alpha (255 becomes 85) makes a faint halo round the solid fingertip.
  soft.a = static_cast<uint8_t>(color.a / 3);
  out.disc(at, size * 0.2f, soft);
  out.disc(at, size * 0.12f, color);
  // Any other name has no direction and stays a plain fingertip without an arrow.
  if (dir.x == 0 && dir.y == 0) return;
  Vec2 tip = at + dir * (size * 0.75f);
  // The direction turned by a quarter, used to spread the arrowhead's base to both sides of the
  // shaft.
  Vec2 side{-dir.y, dir.x};
  out.line(at + dir * (size * 0.22f), tip, size * 0.07f, color);
  out.convex({tip + dir * (size * 0.12f), tip + side * (size * 0.14f), tip - side * (size * 0.14f)}, color);
}

}  // namespace pf
