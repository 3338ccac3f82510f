// Tags compare as interned numbers and read back as their text, from any thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/tag.h"

namespace {

// A literal and a std::string of the same text give equal tags. An empty text is a tag of its own,
// distinct from the default "Untagged".
TEST(Tag, SameTextSameTagAndItReadsBack) {
  const pf::Tag a("Wall"), b(std::string("Wall")), c("Block"), untagged;
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.str(), "Wall");
  EXPECT_EQ(untagged.str(), "Untagged");
  EXPECT_TRUE(a == "Wall");
  EXPECT_FALSE(a == "wall") << "tags are case-sensitive";
  EXPECT_FALSE(untagged == "no tag has this text");
  EXPECT_FALSE(pf::Tag("") == "Untagged");
  EXPECT_TRUE(pf::Tag("").empty());
}

TEST(Tag, ThreadsInterningAtOnceAgreeOnEveryTag) {
  std::vector<std::vector<pf::Tag>> made(4);
  std::vector<std::thread> threads;
  // The outer vector has its full size before the threads start, and each thread appends to its
  // own inner vector, so the tag table is what they share.
  for (size_t t = 0; t < made.size(); ++t)
    threads.emplace_back([&made, t] {
      // Steps of 7 modulo 300 pass through all 300 texts before repeating, each thread starting
      // one further on. Thread 0 reaches text 1 at i = 43 (301 % 300), the text thread 1 began
      // with.
      for (int i = 0; i < 500; ++i) made[t].emplace_back("threaded-" + std::to_string((i * 7 + static_cast<int>(t)) % 300));
    });
  // The vectors may be read only after the threads have finished writing.
  for (auto& th : threads) th.join();
  for (size_t t = 0; t < made.size(); ++t)
    for (const pf::Tag& tag : made[t]) {
      EXPECT_EQ(tag, pf::Tag(tag.str()));
      EXPECT_EQ(tag.str().rfind("threaded-", 0), 0u);
    }
}

}  // namespace
