// The colour marks as the draw list paints them: a different picture for every colour a
// palette can hold.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/draw_list.h"
#include "platform/draw_shapes.h"

namespace pf {
namespace {

TEST(ColourMarks, EveryPaletteIndexPaintsItsOwnShape) {
  std::set<uint64_t> pictures;
  for (int i = 0; i < 26; ++i) {
    DrawList list;
    paintWorldSprite(list, "mark-" + std::to_string(i) + "-A", {100, 100}, 80, {255, 255, 255, 255});
    EXPECT_GT(list.triangleCount(), 0u) << i;
    pictures.insert(drawListDigest(list));
  }
  EXPECT_EQ(pictures.size(), 26u);
}

}  // namespace
}  // namespace pf
