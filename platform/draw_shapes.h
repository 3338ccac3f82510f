// The shapes behind the mesh names of the scene ("cube", "quad", "path", ...) in their
// object's own space, one unit a cell, and the drawn images behind the sprite names of the
// user interface ("music-on", "next", ...).
#pragma once
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/math.h"

namespace pf {

// A triangle whose corners run so that cross(b - a, c - a) points out of the shape.
struct Face {
  Vec3 a, b, c;
};

// One convex piece of a shape. Solid pieces show only the faces that look at the camera;
// flat ones lie in one plane and are seen from either side.
struct ShapePart {
  std::vector<Face> faces;
  Vec3 centre{};  // where the painter's sort measures the piece's depth
  bool solid = true;
  bool floor = false;  // lies on the board: painted before anything that stands on it
  int floorLayer = 0;  // among what lies on the board: tiles 0, marks on the tiles 1 and up
  float tint = 1;      // times the material's colour
  bool white = false;  // ignores the material: a white piece
  float alpha = 1;     // times the material's alpha
};

struct Shape {
  std::vector<ShapePart> parts;
};

// The shape of a mesh name; an unknown name gets the cube.
const Shape& meshShape(const std::string& mesh);

// Paints a user-interface sprite into `box`. Known sprites are drawn shapes; an unknown
// name paints a small framed square, so that a missing image shows.
void paintSprite(DrawList& out, const std::string& sprite, ScreenRect box, Rgba8 color);
// A world sprite seen at a point of the screen (tutorial hands), `size` pixels across.
void paintWorldSprite(DrawList& out, const std::string& sprite, Vec2 at, float size, Rgba8 color);
bool isKnownSprite(const std::string& sprite);

}  // namespace pf
