/*
 * Checks which colour a renderer ends up drawing when it shares a material, owns a copy or carries
 * colour overrides. Two renderers start on one palette material; a test changes one side and then
 * looks at the other side and at the palette, so a leak between them shows.
 */
#include <gtest/gtest.h>

#include "platform/render.h"
#include "platform/world.h"

using pf::Color;
using pf::MeshRenderer;

namespace {

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

// Two renderers sharing one palette material, as a level's blocks do.
struct Materials : ::testing::Test {
  // The order of these members matters: renderer() reads both the world and the palette, so both
  // must be built before a and b.
  pf::World world;
  pf::MaterialPtr palette = pf::makeMaterial("Red", kRed);
  MeshRenderer& a = renderer("a");
  MeshRenderer& b = renderer("b");
  MeshRenderer& renderer(const std::string& name) {
    MeshRenderer& r = world.create(name).addComponent<MeshRenderer>();
    r.sharedMaterial = palette;
    return r;
  }
};

TEST_F(Materials, ARenderersOwnMaterialIsACopyMadeOnFirstAccess) {
  pf::MaterialPtr own = a.material();
  EXPECT_NE(own, palette);
  EXPECT_EQ(own->color, kRed);
  EXPECT_EQ(a.material(), own) << "one copy, kept";
  own->color = kBlue;
  EXPECT_EQ(palette->color, kRed);
  EXPECT_EQ(b.drawColor(), kRed);
  EXPECT_EQ(a.drawColor(), kBlue);
  palette->color = kGreen;  // repainting the palette no longer reaches the copy
  EXPECT_EQ(b.drawColor(), kGreen);
  EXPECT_EQ(a.drawColor(), kBlue);
}

// The first copy was made from the palette. Replacing the shared material drops it, and the red
// goes into a new copy, leaving "Green" itself green.
TEST_F(Materials, AssigningANewSharedMaterialMakesTheNextAccessCopyAgain) {
  a.material()->color = kBlue;
  pf::MaterialPtr other = pf::makeMaterial("Green", kGreen);
  a.sharedMaterial = other;
  a.material()->color = kRed;
  EXPECT_EQ(other->color, kGreen);
  EXPECT_EQ(a.drawColor(), kRed);
}

// Unlike a shared material, one given through setMaterial is not copied on access: both renderers
// hold the same object, so painting through a shows on b.
TEST_F(Materials, SetMaterialSharesTheObjectItIsGiven) {
  pf::MaterialPtr bOwn = b.material();
  a.setMaterial(bOwn);
  EXPECT_EQ(a.material(), bOwn);
  a.material()->color = kBlue;
  EXPECT_EQ(b.drawColor(), kBlue);
  EXPECT_EQ(palette->color, kRed);
}

TEST_F(Materials, ColourOverridesByNameLeaveTheMaterialAlone) {
  a.setColorOverride("_EmissionColor", kGreen);
  EXPECT_EQ(a.drawColor(), kRed) << "only the main colour property is drawn";
  a.setColorOverride("_Color", kBlue);
  a.setColorOverride("_Color", kGreen);
  EXPECT_EQ(a.drawColor(), kGreen);
  // Setting "_Color" twice replaced its value, so two names remain, not three entries.
  EXPECT_EQ(a.colorOverrides.size(), 2u);
  EXPECT_EQ(palette->color, kRed);
  EXPECT_EQ(b.drawColor(), kRed);
  MeshRenderer& bare = world.create("bare").addComponent<MeshRenderer>();
  EXPECT_EQ(bare.drawColor(), Color::white());
  EXPECT_EQ(bare.material()->color, Color::white()) << "a renderer with no material gets a fresh one";
}

}  // namespace
