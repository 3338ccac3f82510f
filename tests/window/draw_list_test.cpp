// The draw list on small hand-made scenes, without any window system: what lies in front
// covers what lies behind, the camera frames the board, and the user interface lands on the
// laid-out rectangles.
#include <gtest/gtest.h>

#include <optional>

#include "platform/draw_list.h"
#include "platform/draw_shapes.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

using pf::Color;
using pf::Rgba8;
using pf::Vec2;
using pf::Vec3;

// Tells on which side of each edge the point lies by the sign of a cross product. Mixed signs mean
// outside. Because zero counts as neither sign, a point right on an edge is inside, and both
// windings are accepted, so callers need not know how a shape orders its corners.
bool inside(Vec2 p, const pf::DrawVertex& a, const pf::DrawVertex& b, const pf::DrawVertex& c) {
  auto side = [](Vec2 p, const pf::DrawVertex& u, const pf::DrawVertex& v) {
    return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
  };
  float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  // For the triangle (0,0), (4,0), (0,4), the point (1,1) gives 4, 8 and 4, all positive, so it is
  // inside. The point (5,1) gives 4, -8 and 20, so both flags are set and it is outside.
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// What a painter would leave at one point: the last triangle over it, in paint order.
std::optional<Rgba8> topAt(const pf::DrawList& list, Vec2 p) {
  // Stays empty when no triangle covers the point, which the tests use to say that nothing is
  // drawn there.
  std::optional<Rgba8> top;
  for (const pf::DrawItem& it : list.items) {
    // Items of another kind have no triangles to test, so a text never counts as covering a point.
    if (it.kind != pf::DrawItem::Kind::triangles) continue;
    // Later hits overwrite earlier ones, so the last in paint order wins. The colour comes from
    // the first corner alone, which suits triangles of one flat colour, and it is not blended with
    // what lies below: a half-transparent triangle gives its own colour and alpha.
    for (uint32_t i = it.first; i + 2 < it.first + it.count; i += 3)
      if (inside(p, list.vertices[i], list.vertices[i + 1], list.vertices[i + 2])) top = list.vertices[i].color;
  }
  return top;
}

// A scene of pieces on a board, looked at the way a front-end does.
struct Scene {
  pf::World world;
  pf::DrawOptions options;
  pf::DrawList list;

  // The position is relative to the parent when there is one. Tests keep the returned reference
  // while they make further pieces, so the world has to leave its components where they are.
  pf::MeshRenderer& piece(const std::string& mesh, Vec3 at, Color c, pf::Transform* parent = nullptr) {
    pf::GameObject& o = world.create(mesh, parent);
    o.transform().localPosition = at;
    auto& r = o.addComponent<pf::MeshRenderer>();
    r.mesh = mesh;
    r.sharedMaterial = pf::makeMaterial(mesh, c);
    return r;
  }
  // The order matters: the camera is fitted to the board area of the layout, and the list is built
  // with both. The camera is fitted anew on each call, so adding or moving a piece can shift where
  // a world point lands on screen.
  void frame() {
    options.layout = pf::fitLayout(540, 960);
    options.camera = pf::fitCamera(pf::sceneBounds(world), options.layout.toScreen(pf::kBoardArea));
    pf::buildDrawList(world, options, list);
  }
  // Needs a frame() first, as it projects with the camera that frame() fitted.
  Vec2 screen(Vec3 p) const {
    Vec3 s;
    EXPECT_TRUE(options.camera.project(p, s));
    return {s.x, s.y};
  }
};

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kGrey{0.3f, 0.3f, 0.3f, 1};

// The colour expected on a face that looks straight up. Compare with it only at points on top of a
// piece or on the floor.
Rgba8 topFace(Color c) { return pf::toRgba8(pf::shade(c, pf::kUpNormal)); }

TEST(DrawListCamera, FramesEveryCornerInsideTheBoardArea) {
  // The boxes differ in shape and place: the wide one is 20 units by 4 on the floor, the tall one
  // 4 by 20, and the last starts at x = 40, so a fit that assumed a board near the origin would
  // fail.
  struct Case {
    const char* name;
    Vec3 lo, hi;
  } cases[] = {{"one cell", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
               {"wide board", {-0.5f, -1, -0.5f}, {19.5f, 0.5f, 3.5f}},
               {"tall board", {-0.5f, -1, -0.5f}, {3.5f, 0.5f, 19.5f}},
               {"far from the origin", {40, -1, 90}, {48, 0.5f, 96}}};
  const pf::ScreenRect area = pf::fitLayout(540, 960).toScreen(pf::kBoardArea);
  for (const Case& c : cases) {
    pf::Bounds b;
    b.add(c.lo);
    b.add(c.hi);
    pf::Camera cam = pf::fitCamera(b, area);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // The three bits of i choose the low or the high end on x, y and z: i = 5 is high x, low y,
    // high z. Eight values give the eight corners of the box.
    for (int i = 0; i < 8; ++i) {
      Vec3 s;
      ASSERT_TRUE(cam.project({i & 1 ? c.hi.x : c.lo.x, i & 2 ? c.hi.y : c.lo.y, i & 4 ? c.hi.z : c.lo.z}, s)) << c.name;
      minX = std::min(minX, s.x), maxX = std::max(maxX, s.x), minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
    }
    EXPECT_GE(minX, area.x) << c.name;
    EXPECT_LE(maxX, area.x + area.w) << c.name;
    EXPECT_GE(minY, area.y) << c.name;
    EXPECT_LE(maxY, area.y + area.h) << c.name;
    // Fitted, not merely inside: one side of the area is nearly filled.
    EXPECT_GT(std::max((maxX - minX) / area.w, (maxY - minY) / area.h), 0.85f) << c.name;
  }
}

TEST(DrawListCamera, RightIsRightAndUpTheBoardIsUpTheScreen) {
  Scene s;
  s.piece("quad", {0, -0.5f, 0}, kGrey);
  s.piece("quad", {3, -0.5f, 3}, kGrey);
  s.frame();
  // Unit steps along +x and +z from one point, so only the direction on screen is compared, not
  // the distance.
  Vec2 a = s.screen({0, 0, 0}), right = s.screen({1, 0, 0}), up = s.screen({0, 0, 1});
  EXPECT_GT(right.x, a.x);
  EXPECT_LT(up.y, a.y);  // screen y grows downwards
}

TEST(DrawListPainter, NearerPiecesCoverFartherOnesWhateverTheSceneOrder) {
  // A smaller z is nearer to the camera. In the rows the centres are 0.9 apart, the width of a
  // cube: one ends at 2.1 + 0.45 = 2.55, where the other begins at 3 - 0.45.
  struct Case {
    const char* name;
    Vec3 first, second;  // red is made first, blue second
    bool blueInFront;
  } cases[] = {
      {"in one column, the nearer made last", {0, 0, 1}, {0, 0, 0}, true},
      {"in one column, the nearer made first", {0, 0, 0}, {0, 0, 1}, false},
      // Touching in a row: the one nearer the middle of the view covers its neighbour's side.
      {"in one row, left of the view", {-2.1f, 0, 0}, {-3, 0, 0}, false},
      {"in one row, right of the view", {2.1f, 0, 0}, {3, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Scene s;
    s.piece("cube", c.first, kRed);
    s.piece("cube", c.second, kBlue);
    s.piece("quad", {-4, -0.5f, -2}, kGrey);  // widen the board so that both stand inside it
    s.piece("quad", {4, -0.5f, 3}, kGrey);
    s.frame();
    // On the nearer one's top, by the edge towards the farther one, whose face shows there too.
    Vec3 front = c.blueInFront ? c.second : c.first, back = c.blueInFront ? c.first : c.second;
    // From the nearer cube's middle, 0.4 towards the farther one and up to its top at 0.45. With
    // the nearer at z = 0 and the other at z = 1 this is (0, 0.45, 0.4), just 0.05 short of the
    // edge, where a wrong paint order would show.
    Vec3 edge = front + (back - front).normalized() * 0.4f + Vec3{0, 0.45f, 0};
    auto top = topAt(s.list, s.screen(edge));
    ASSERT_TRUE(top) << c.name;
    const Rgba8 nearColour = c.blueInFront ? pf::toRgba8(kBlue) : pf::toRgba8(kRed);
    // Asks only whether blue outweighs red, so the result does not depend on how the face at that
    // point is shaded.
    EXPECT_EQ(top->b > top->r, nearColour.b > nearColour.r) << c.name;
  }
}

TEST(DrawListPainter, BoardPiecesLieUnderEverythingAndChargeDotsOnTheirBlock) {
  Scene s;
  // Made in the wrong order on purpose: the block first, the floor and the target after it.
  pf::MeshRenderer& block = s.piece("cube", {0, 0, 0}, kRed);
  // A child of the block, so its height of 0.5 is measured from the block's centre and puts it
  // just above the top at 0.45.
  pf::MeshRenderer& dot = s.piece("dot", {0, 0.5f, 0}, kWhite, &block.transform());
  s.piece("target", {0, -0.49f, 0}, kBlue);
  s.piece("quad", {0, -0.5f, 0}, kGrey);
  s.piece("quad", {0, -0.5f, 1}, kGrey);
  s.frame();
  EXPECT_EQ(topAt(s.list, s.screen({0, 0.46f, 0})), topFace(kWhite)) << "the dot shows on the block's top";
  // Still on the block's top, which reaches 0.45 each way, but away from the dot at its centre.
  EXPECT_EQ(topAt(s.list, s.screen({0.3f, 0.45f, 0.3f})), topFace(kRed));
  EXPECT_EQ(topAt(s.list, s.screen({0, -0.5f, 1})), topFace(kGrey)) << "open floor behind the block";
  dot.gameObject().setActive(false);
  s.frame();
  EXPECT_EQ(topAt(s.list, s.screen({0, 0.46f, 0})), topFace(kRed)) << "a hidden dot is not drawn";
}

TEST(DrawListPainter, SolidsShowOnlyTheFacesTurnedToTheCamera) {
  Scene s;
  s.piece("cube", {0, 0, 0}, kRed);
  s.frame();
  // Top and front at most, and a side when off the view's middle: never all six faces.
  EXPECT_GE(s.list.triangleCount(), 4u);
  // A square face is two triangles, so 4 to 6 of them means two or three faces, where a whole cube
  // would give 12.
  EXPECT_LE(s.list.triangleCount(), 6u);
}

TEST(DrawListPainter, ColourOverridesScaleAndVisibilityOfRenderers) {
  Scene s;
  pf::MeshRenderer& r = s.piece("cube", {0, 0, 0}, kRed);
  s.piece("quad", {-2, -0.5f, -2}, kGrey);
  s.piece("quad", {2, -0.5f, 2}, kGrey);
  s.frame();
  // No floor lies under the block here, so once the block is gone the point must be empty. The two
  // quads only spread out the board.
  const Vec2 top = s.screen({0, 0.45f, 0});
  r.setColorOverride("_MainColor", kBlue);
  s.frame();
  EXPECT_EQ(topAt(s.list, top), topFace(kBlue)) << "a decoration's own colour";
  // Only x is zero, while y and z keep some size: one flattened axis has to be enough to leave
  // nothing at the point.
  r.transform().localScale = {0, 0.1f, 1};
  s.frame();
  EXPECT_EQ(topAt(s.list, top), std::nullopt) << "scaled to nothing, like a hidden connector";
  // Full size again, so that the next check depends on the switched-off renderer alone.
  r.transform().localScale = {1, 1, 1};
  r.setEnabled(false);
  s.frame();
  EXPECT_EQ(topAt(s.list, top), std::nullopt);
}

TEST(DrawListPainter, SameSceneSameListAndAMoveChangesIt) {
  Scene s;
  pf::MeshRenderer& r = s.piece("cube", {0, 0, 0}, kRed);
  s.piece("quad", {3, -0.5f, 3}, kGrey);
  s.frame();
  const uint64_t a = pf::drawListDigest(s.list);
  // Reuses the same list, so an equal digest also shows that building replaces the old content
  // instead of adding to it.
  s.frame();
  EXPECT_EQ(pf::drawListDigest(s.list), a);
  r.transform().localPosition.x += 0.05f;
  pf::buildDrawList(s.world, s.options, s.list);  // the same camera
  EXPECT_NE(pf::drawListDigest(s.list), a);
}

TEST(DrawListSprites, TheFadeCoversTheScreenWithItsAlpha) {
  Scene s;
  s.piece("cube", {0, 0, 0}, kRed);
  auto& fade = s.world.create("Fade").addComponent<pf::SpriteRenderer>();
  fade.sprite = "fade";
  fade.color = {0.2f, 0.3f, 0.4f, 0.5f};
  s.frame();
  // Calling back() on an empty vector is undefined, so stop here if nothing was drawn.
  ASSERT_FALSE(s.list.vertices.empty());
  const pf::DrawVertex& last = s.list.vertices.back();
  EXPECT_EQ(last.color, pf::toRgba8(fade.color));
  // Points one pixel in from opposite corners of a 540 by 960 screen, so a fade that left a margin
  // would be caught.
  EXPECT_EQ(topAt(s.list, {1, 1}), pf::toRgba8(fade.color));
  EXPECT_EQ(topAt(s.list, {539, 959}), pf::toRgba8(fade.color));
}

TEST(DrawListUi, ControlsLandOnTheirLaidOutRectanglesAtAnyWindowSize) {
  struct Case {
    float w, h;
  } sizes[] = {{540, 960}, {1080, 1920}, {1200, 800}};
  for (const Case& size : sizes) {
    pf::World world;
    pf::GameObject& o = world.create("Next");
    auto& img = o.addComponent<pf::Image>();
    // Layout rectangles give the lower left corner and the size, with y growing upwards. This one
    // spans 440 to 520 across and 850 to 930 up, so its left edge has its middle at y = 890.
    img.rect = {440, 850, 80, 80};
    img.sprite = "next";
    img.color = kBlue;
    auto& b = o.addComponent<pf::Button>();
    b.rect = img.rect;
    b.targetGraphic = &img;
    auto& caption = world.create("Label", &o.transform()).addComponent<pf::Text>();
    caption.rect = {20, 20, 300, 50};
    caption.text = "Hello";
    caption.fontSize = 30;
    pf::DrawOptions opt;
    opt.screenW = size.w;
    opt.screenH = size.h;
    opt.layout = pf::fitLayout(size.w, size.h);
    pf::DrawList list;
    pf::buildDrawList(world, opt, list);
    const pf::LayoutFit& f = opt.layout;
    // The button's rim in its tint, at the centre of the left edge of its rectangle.
    EXPECT_EQ(topAt(list, f.toScreen(Vec2{441, 890})), pf::toRgba8(kBlue));
    // Ten units left of the button's edge at 440, where nothing may be painted.
    EXPECT_EQ(topAt(list, f.toScreen(Vec2{430, 890})), std::nullopt);
    ASSERT_EQ(list.texts.size(), 1u);
    const pf::TextRun& t = list.texts[0];
    EXPECT_FLOAT_EQ(t.pixelSize, 30 * f.scale);
    // The caption starts at y = 20 and is 50 high, so its top is at 70 in the layout. On screen y
    // grows downwards, and the text box is placed by that upper corner.
    Vec2 topLeft = f.toScreen(Vec2{20, 70});
    EXPECT_FLOAT_EQ(t.box.x, topLeft.x);
    EXPECT_FLOAT_EQ(t.box.y, topLeft.y);
    EXPECT_NEAR(f.toLayout(f.toScreen(Vec2{123, 456})).x, 123, 1e-3);
    EXPECT_NEAR(f.toLayout(f.toScreen(Vec2{123, 456})).y, 456, 1e-3);
  }
}

TEST(DrawListUi, AButtonThePlayerCannotPressIsGreyedAndASpriteChangeRedraws) {
  pf::World world;
  pf::GameObject& o = world.create("Sound");
  auto& img = o.addComponent<pf::Image>();
  img.rect = {170, 565, 200, 70};
  img.sprite = "sound-on";
  auto& b = o.addComponent<pf::Button>();
  b.rect = img.rect;
  b.targetGraphic = &img;
  pf::DrawOptions opt;
  pf::DrawList list;
  pf::buildDrawList(world, opt, list);
  // One unit inside the left edge and halfway up: 565 + 35 = 600. The same options convert the
  // point and build the lists, so it stays on the rim throughout.
  const Vec2 rim = opt.layout.toScreen(Vec2{171, 600});
  EXPECT_EQ(topAt(list, rim)->a, 255);
  const uint64_t on = pf::drawListDigest(list);
  img.sprite = "sound-off";
  pf::buildDrawList(world, opt, list);
  EXPECT_NE(pf::drawListDigest(list), on);
  // The flag is on the button, but the change must show in the image it names as its target
  // graphic.
  b.interactable = false;
  pf::buildDrawList(world, opt, list);
  EXPECT_LT(topAt(list, rim)->a, 128);
}

TEST(DrawListUi, EverySpriteOfTheMenusIsADrawnShape) {
  for (const char* name : {"music-on", "music-off", "sound-on", "sound-off", "haptic-on", "haptic-off", "cloud-on",
                           "cloud-off", "next", "previous", "menu", "close", "rate", "share", "credits", "ok",
                           "later", "panel", "back", "link"}) {
    EXPECT_TRUE(pf::isKnownSprite(name)) << name;
    // A new list for each name, so the triangles counted belong to this sprite alone. A name that
    // is known but paints nothing fails as well.
    pf::DrawList list;
    pf::paintSprite(list, name, {0, 0, 100, 100}, {255, 255, 255, 255});
    EXPECT_GT(list.triangleCount(), 0u) << name;
  }
  // On and off never look alike.
  for (const char* base : {"music", "sound", "haptic", "cloud"}) {
    pf::DrawList on, off;
    // Both states get the same rectangle and colour, so only a difference in the drawn shape can
    // make the digests differ.
    pf::paintSprite(on, std::string(base) + "-on", {0, 0, 100, 100}, {255, 255, 255, 255});
    pf::paintSprite(off, std::string(base) + "-off", {0, 0, 100, 100}, {255, 255, 255, 255});
    EXPECT_NE(pf::drawListDigest(on), pf::drawListDigest(off)) << base;
  }
}

}  // namespace
