// The painters' kept text pictures: a picture in use stays; one left unused for a while is
// released once and goes.
#include "app/window/text_pictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace tomeli::window {
namespace {

TEST(TextPictures, APictureLeftUnusedIsReleasedOnceAfterItsFramesAndOneInUseStays) {
  TextPictures<int> pictures;
  std::vector<int> released;
  auto release = [&](int& p) { released.push_back(p); };
  pictures.add("kept", 1);
  pictures.add("left", 2);
  for (unsigned long long frame = 0; frame <= TextPictures<int>::kKeepFrames + 1; ++frame) {
    ASSERT_NE(pictures.find("kept"), nullptr);
    pictures.endFrame(release);
  }
  EXPECT_EQ(released, std::vector<int>{2});
  EXPECT_EQ(pictures.find("left"), nullptr);
  EXPECT_EQ(pictures.size(), 1u);
  pictures.clear(release);
  EXPECT_EQ(released, (std::vector<int>{2, 1}));
  EXPECT_EQ(pictures.size(), 0u);
}

}  // namespace
}  // namespace tomeli::window
