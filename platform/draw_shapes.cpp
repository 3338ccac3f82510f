#include "platform/draw_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pf {

namespace {

constexpr float kPi = 3.14159265f;

// Adds a face, turning its corners round when they run against `outward`.
void face(ShapePart& p, Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
  if (dot(cross(b - a, c - a), outward) < 0) std::swap(b, c);
  p.faces.push_back({a, b, c});
}

void quad(ShapePart& p, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  face(p, a, b, c, outward);
  face(p, a, c, d, outward);
}

void finish(ShapePart& p) {
  Vec3 sum{};
  for (const Face& f : p.faces) sum += f.a + f.b + f.c;
  if (!p.faces.empty()) p.centre = sum / static_cast<float>(3 * p.faces.size());
}

// An axis-aligned box from lo to hi.
ShapePart box(Vec3 lo, Vec3 hi) {
  ShapePart p;
  const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  quad(p, c[0], c[1], c[2], c[3], {0, 0, -1});
  quad(p, c[5], c[4], c[7], c[6], {0, 0, 1});
  quad(p, c[4], c[0], c[3], c[7], {-1, 0, 0});
  quad(p, c[1], c[5], c[6], c[2], {1, 0, 0});
  quad(p, c[3], c[2], c[6], c[7], {0, 1, 0});
  quad(p, c[4], c[5], c[1], c[0], {0, -1, 0});
  finish(p);
  return p;
}

// A point of a circle of radius r in the plane across `axis` (1 = y, 2 = z), at height h.
Vec3 around(int axis, float r, float angle, float h) {
  float u = r * std::cos(angle), v = r * std::sin(angle);
  return axis == 1 ? Vec3{u, h, v} : Vec3{u, v, h};
}

Vec3 axisVec(int axis, float s) { return axis == 1 ? Vec3{0, s, 0} : Vec3{0, 0, s}; }

// A flat n-gon (or ring, when inner > 0) in the plane across `axis` at height h.
ShapePart flatRing(int axis, float outer, float inner, float h, int n) {
  ShapePart p;
  p.solid = false;
  const Vec3 up = axisVec(axis, 1);
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(n);
    Vec3 o0 = around(axis, outer, a0, h), o1 = around(axis, outer, a1, h);
    if (inner <= 0) {
      face(p, axisVec(axis, h), o0, o1, up);
    } else {
      quad(p, o0, o1, around(axis, inner, a1, h), around(axis, inner, a0, h), up);
    }
  }
  finish(p);
  return p;
}

// A square frame (or plate, when inner is 0) lying at height y.
ShapePart flatSquare(float outer, float inner, float y) {
  ShapePart p;
  p.solid = false;
  const Vec3 up{0, 1, 0};
  auto sq = [&](float a, float b, float c, float d) {
    quad(p, {a, y, c}, {b, y, c}, {b, y, d}, {a, y, d}, up);
  };
  if (inner <= 0) {
    sq(-outer, outer, -outer, outer);
  } else {
    sq(-outer, outer, -outer, -inner);
    sq(-outer, outer, inner, outer);
    sq(-outer, -inner, -inner, inner);
    sq(inner, outer, -inner, inner);
  }
  finish(p);
  return p;
}

// A flat rectangle lying at lo.y, from lo to hi in x and z.
ShapePart flatBar(Vec3 lo, Vec3 hi) {
  ShapePart p;
  p.solid = false;
  quad(p, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, 1, 0});
  finish(p);
  return p;
}

// A prism of n sides along `axis`, from -half to +half.
ShapePart prism(int axis, float r, float half, int n) {
  ShapePart p;
  const Vec3 top = axisVec(axis, half), bottom = axisVec(axis, -half);
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(n);
    Vec3 t0 = around(axis, r, a0, half), t1 = around(axis, r, a1, half);
    Vec3 b0 = around(axis, r, a0, -half), b1 = around(axis, r, a1, -half);
    Vec3 out = around(axis, 1, (a0 + a1) / 2, 0);
    quad(p, b0, b1, t1, t0, out);
    face(p, top, t0, t1, top);
    face(p, bottom, b1, b0, bottom);
  }
  finish(p);
  return p;
}

ShapePart octahedron(float r, float yScale) {
  ShapePart p;
  const Vec3 top{0, r * yScale, 0}, bottom{0, -r * yScale, 0};
  const Vec3 ring[4] = {{r, 0, 0}, {0, 0, r}, {-r, 0, 0}, {0, 0, -r}};
  for (int i = 0; i < 4; ++i) {
    Vec3 a = ring[i], b = ring[(i + 1) % 4];
    face(p, top, a, b, (a + b + top));
    face(p, bottom, b, a, (a + b + bottom));
  }
  finish(p);
  return p;
}

std::map<std::string, Shape> makeShapes() {
  std::map<std::string, Shape> s;
  // Blocks and obstacles stand a little apart, so that neighbours read as separate cubes.
  s["cube"].parts = {box({-0.45f, -0.45f, -0.45f}, {0.45f, 0.45f, 0.45f})};
  {
    ShapePart tile = flatSquare(0.48f, 0, 0);
    tile.floor = true;
    s["quad"].parts = {tile};
  }
  {
    // A colour path is a gate in its colour: a striped strip across the cell between four
    // low posts joined by rails, so that it never reads as a block.
    Shape& path = s["path"];
    for (int i = 0; i < 4; ++i) {
      const float z0 = -0.34f + 0.19f * static_cast<float>(i);
      ShapePart stripe = flatBar({-0.34f, -0.49f, z0}, {0.34f, -0.49f, z0 + 0.09f});
      stripe.floor = true;
      stripe.floorLayer = 2;
      path.parts.push_back(stripe);
    }
    for (float x : {-0.4f, 0.4f})
      for (float z : {-0.4f, 0.4f}) {
        ShapePart post = box({x - 0.05f, -0.5f, z - 0.05f}, {x + 0.05f, -0.14f, z + 0.05f});
        post.tint = 0.85f;
        path.parts.push_back(post);
      }
    for (float z : {-0.4f, 0.4f}) {
      ShapePart rail = box({-0.35f, -0.22f, z - 0.03f}, {0.35f, -0.16f, z + 0.03f});
      rail.tint = 0.85f;
      path.parts.push_back(rail);
    }
    ShapePart rim = flatSquare(0.47f, 0.40f, 0);
    rim.floor = true;
    rim.floorLayer = 1;
    s["path-rim"].parts = {rim};
  }
  {
    ShapePart frame = flatSquare(0.40f, 0.27f, 0), centre = flatSquare(0.1f, 0, 0);
    frame.floor = centre.floor = true;
    frame.floorLayer = centre.floorLayer = 1;
    s["target"].parts = {frame, centre};
  }
  {
    ShapePart dot = flatRing(1, 0.17f, 0, -0.03f, 12);
    s["dot"].parts = {dot};
  }
  {
    // A door: a ring in its pair's colour round a dark well, with a white lip, so that the two
    // doors of a pair show as one colour and two pairs as two.
    ShapePart rim = flatRing(1, 0.44f, 0.30f, 0, 24), lip = flatRing(1, 0.30f, 0.26f, 0, 24);
    ShapePart hole = flatRing(1, 0.26f, 0, 0, 24);
    rim.floor = lip.floor = hole.floor = true;
    rim.floorLayer = 1;
    lip.floorLayer = hole.floorLayer = 2;
    lip.white = true;
    hole.tint = 0.25f;
    s["door"].parts = {rim, lip, hole};
  }
  {
    // The hub turns about its own z axis, which the level points up or down.
    ShapePart hub = prism(2, 0.3f, 0.3f, 8);
    Shape& r = s["rotator"];
    r.parts.push_back(hub);
    for (int i = 0; i < 4; ++i) {
      float a = static_cast<float>(i) * kPi / 2;
      ShapePart spoke = box({0.28f, -0.07f, -0.09f}, {0.54f, 0.07f, 0.09f});
      for (Face& f : spoke.faces)
        for (Vec3* v : {&f.a, &f.b, &f.c})
          *v = {v->x * std::cos(a) - v->y * std::sin(a), v->x * std::sin(a) + v->y * std::cos(a), v->z};
      finish(spoke);
      spoke.tint = 0.85f;
      r.parts.push_back(spoke);
    }
    ShapePart glow = flatRing(2, 0.5f, 0.36f, 0, 20);
    s["rotator-charge"].parts = {glow};
  }
  {
    // An arm reaches from the hub (its +x side) to a hand that catches a block: a beam and
    // a raised cup at the cell's middle.
    ShapePart beam = box({0.0f, -0.5f, -0.08f}, {0.55f, -0.38f, 0.08f});
    ShapePart cup = flatRing(1, 0.36f, 0.26f, -0.42f, 20);
    ShapePart palm = flatRing(1, 0.26f, 0, -0.45f, 20);
    beam.tint = 0.9f;
    cup.tint = 1.0f;
    palm.tint = 0.6f;
    cup.floor = palm.floor = true;
    cup.floorLayer = 2;
    palm.floorLayer = 1;
    s["arm"].parts = {palm, cup, beam};
  }
  {
    // A colour changer: a dome of its colour in a white ring, a drop waiting to be let go.
    ShapePart rim = flatRing(1, 0.44f, 0.34f, 0, 20), pad = flatRing(1, 0.34f, 0, 0, 20);
    rim.floor = pad.floor = true;
    rim.floorLayer = pad.floorLayer = 1;
    rim.white = true;
    pad.tint = 0.55f;
    ShapePart dome = octahedron(0.24f, 1.1f);
    for (Face& f : dome.faces)
      for (Vec3* v : {&f.a, &f.b, &f.c}) v->y = std::max(v->y, 0.0f) + 0.02f;
    finish(dome);
    s["changer"].parts = {rim, pad, dome};
  }
  {
    ShapePart drop = octahedron(0.2f, 1.5f), glint = octahedron(0.09f, 1.5f);
    for (Face& f : glint.faces)
      for (Vec3* v : {&f.a, &f.b, &f.c}) v->y += 0.12f;
    finish(glint);
    glint.white = true;
    s["drop"].parts = {drop, glint};
  }
  s["connector"].parts = {box({-0.5f, -0.5f, -0.12f}, {0.5f, 0.5f, 0.12f})};
  s["cylinder"].parts = {prism(1, 0.5f, 0.5f, 12)};
  s["sphere"].parts = {octahedron(0.5f, 1)};
  return s;
}

}  // namespace

const Shape& meshShape(const std::string& mesh) {
  static const std::map<std::string, Shape> shapes = makeShapes();
  auto it = shapes.find(mesh);
  return it != shapes.end() ? it->second : shapes.at("cube");
}

}  // namespace pf
