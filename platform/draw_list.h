// The scene as a front-end draws it: screen-space triangles with colours, already sorted
// back to front, and text runs, in the order they are to be painted. Building it reads the
// mesh renderers, sprites, text meshes and user-interface controls of a World; it knows
// nothing of any window system, so every graphical front-end shares it.
//
// Screen space here is pixels of the output, x to the right, y DOWN (as windows count);
// the user-interface layout is pixels, y up (ui.h), and is fitted into the output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace pf {

class World;
class GameObject;

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(Rgba8 p, Rgba8 q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
};
Rgba8 toRgba8(Color c);  // clamped to [0, 1], rounded

struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;  // top left, y down
  Vec2 centre() const { return {x + w / 2, y + h / 2}; }
};

struct DrawVertex {
  float x = 0, y = 0;
  Rgba8 color;
};

struct TextRun {
  std::string text;  // UTF-8; '\n' breaks a line
  ScreenRect box;    // centred in it
  float pixelSize = 16;
  Rgba8 color;
  float stretchX = 1;  // horizontal squeeze (world text grows with its object)
  bool wrap = true;    // wrap to the box's width and shrink until it fits its height
  std::string source;  // the object it comes from
  // Runs of one group are set at one size, the largest at which every one of them fits (the
  // captions of one menu's buttons); empty: the run fits on its own.
  std::string sizeGroup;
};

struct DrawItem {
  enum class Kind { triangles, text } kind = Kind::triangles;
  uint32_t first = 0, count = 0;  // vertices (three a triangle), or one text run
};

struct DrawList {
  Rgba8 clear;
  std::vector<DrawVertex> vertices;
  std::vector<TextRun> texts;
  std::vector<DrawItem> items;  // paint in this order

  void reset();
  size_t triangleCount() const { return vertices.size() / 3; }

  // Painting primitives, appended on top of what is there.
  void triangle(Vec2 a, Vec2 b, Vec2 c, Rgba8 color);
  void triangle(Vec2 a, Rgba8 ca, Vec2 b, Rgba8 cb, Vec2 c, Rgba8 cc);
  void rect(ScreenRect r, Rgba8 color);
  void roundedRect(ScreenRect r, float radius, Rgba8 color);
  void disc(Vec2 centre, float radius, Rgba8 color, int segments = 24);
  // A ring, or an arc of it from angle a0 to a1 (radians, counter-clockwise on screen).
  void ring(Vec2 centre, float outer, float inner, Rgba8 color, float a0 = 0, float a1 = 6.2831853f,
            int segments = 24);
  void line(Vec2 a, Vec2 b, float width, Rgba8 color);
  void convex(const std::vector<Vec2>& points, Rgba8 color);
  void text(TextRun run);

 private:
  void open(DrawItem::Kind kind);
};

// How the layout (540 x 960 pixels, y up) sits in the output: scaled evenly and centred.
struct LayoutFit {
  float scale = 1, offsetX = 0, offsetY = 0;
  float layoutW = 540, layoutH = 960;
  Vec2 toScreen(Vec2 layout) const { return {offsetX + layout.x * scale, offsetY + (layoutH - layout.y) * scale}; }
  Vec2 toLayout(Vec2 screen) const { return {(screen.x - offsetX) / scale, layoutH - (screen.y - offsetY) / scale}; }
  ScreenRect toScreen(const Rect& r) const;
};
LayoutFit fitLayout(float screenW, float screenH, float layoutW = 540, float layoutH = 960);

struct Bounds {
  Vec3 min{}, max{};
  bool empty = true;
  void add(Vec3 p);
  Vec3 centre() const { return (min + max) * 0.5f; }
};

// A perspective camera; project() gives screen x, y (pixels, y down) and the depth along
// the view, false for a point behind the near plane.
struct Camera {
  Vec3 position{0, 10, -10}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
  float focal = 800;
  Vec2 centre{270, 480};
  float near = 0.05f;
  bool project(Vec3 world, Vec3& out) const;
  float depth(Vec3 world) const { return dot(world - position, forward); }
};

struct CameraSetup {
  float pitchDegrees = 72;  // how far the view looks down from the horizontal
  float fovDegrees = 30;    // vertical field of view
  float margin = 0.04f;     // of the area, kept free on every side
};

// Looks at the board from its near side (-z), above, and moves back until every corner of
// `bounds` lies inside `area`.
Camera fitCamera(const Bounds& bounds, const ScreenRect& area, const CameraSetup& setup = {});

// Where the pieces stand: every active mesh renderer under `root` (all of them when null),
// each counted as the unit cell around its object's position, whatever its current scale,
// so that a shrinking or jumping piece never moves the camera.
Bounds sceneBounds(const World& world, const GameObject* root = nullptr);

// Where on the layout the board is fitted: between the level's heading under the top
// buttons and the texts under the board (the counter, the tip, the hint's message, then the
// play bar); the heading's line; and the band the decorations keep to, at the foot, under
// the play bar.
inline constexpr Rect kBoardArea{10, 264, 520, 554};
inline constexpr Rect kHeadingArea{20, 818, 500, 48};
inline constexpr Rect kDecorationBand{40, 4, 460, 40};

struct DrawOptions {
  Camera camera;
  // The pieces under `bandRoot` (decorations) are seen by a camera of their own, fitted to a
  // band of the screen where they stand clear of the board and the buttons; null: none.
  const GameObject* bandRoot = nullptr;
  Camera bandCamera;
  LayoutFit layout;
  float screenW = 540, screenH = 960;
  Color background{0.1f, 0.1f, 0.13f, 1};
  bool ui = true;
};

// The light every face is lit by: ambient plus lambert from above, left and in front.
Color shade(Color c, Vec3 worldNormal);
inline constexpr Vec3 kUpNormal{0, 1, 0};

// Reads the scene; `out` is reset first (its buffers are kept).
void buildDrawList(const World& world, const DrawOptions& options, DrawList& out);

// A stable digest of what a list paints, to compare two frames.
uint64_t drawListDigest(const DrawList& list);

// What makes two text runs paint the same picture: text, pixel size, language (which picks
// the faces) and, when wrapping, the box. Painters key their cached text textures by it.
std::string textRunKey(const TextRun& run, int pixelSize, int languageID);

}  // namespace pf
