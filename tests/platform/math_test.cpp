/*
 * Pins down the conventions of the vector, quaternion and colour helpers, mostly with tables of
 * inputs and expected results. Turns are checked by applying them to vectors or by comparing
 * rotations, because different numbers can describe the same turn. The equality helpers are probed
 * one float step to either side of their thresholds, so changing a constant or a comparison makes
 * a case fail.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math.h"

using pf::Color;
using pf::Quat;
using pf::Vec3;

namespace {

::testing::AssertionResult near(Vec3 a, Vec3 b, float tol = 1e-5f) {
  // The tolerance bounds the length of the difference, not each component. A NaN makes the
  // comparison false and so counts as a failure.
  if ((a - b).length() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

struct TurnCase {
  const char* name;
  Quat q;
  Vec3 in, out;
};

// Left-handed, y up; Euler angles apply about z first, then x, then y.
TEST(Quat, TurnsVectorsLeftHandedWithEulerOrderZThenXThenY) {
  // Example: euler(90, 90, 0) on +z. The x turn takes +z to -y, and the y turn leaves -y where it
  // is, so the result is -y.
  const TurnCase cases[] = {
      {"+90 about y takes +z to +x", Quat::angleAxis(90, Y), Z, X},
      {"-90 about y takes +z to -x", Quat::angleAxis(-90, Y), Z, -X},
      {"+90 about x takes +y to +z", Quat::angleAxis(90, X), Y, Z},
      {"+90 about z takes +x to +y", Quat::angleAxis(90, Z), X, Y},
      {"axis length does not matter", Quat::angleAxis(90, {0, 5, 0}), Z, X},
      {"euler y alone", Quat::euler(0, 90, 0), Z, X},
      {"euler x then y", Quat::euler(90, 90, 0), Z, -Y},   // y first would give +x
      {"euler z then y", Quat::euler(0, 90, 90), X, Y},    // y first would give -z
      {"euler z then x", Quat::euler(90, 0, 90), X, Z},    // x first would give +y
      {"euler from a vector", Quat::euler(Vec3{90, 0, 90}), X, Z},
      {"half turn", Quat::euler(0, 180, 0), X, -X},
  };
  for (const auto& c : cases) EXPECT_TRUE(near(c.q * c.in, c.out)) << c.name;
}

TEST(Quat, ProductAppliesRightOperandFirst) {
  Quat a = Quat::angleAxis(90, Y), b = Quat::angleAxis(90, X);
  for (Vec3 v : {X, Y, Z, Vec3{1, 2, 3}}) EXPECT_TRUE(near((a * b) * v, a * (b * v)));
  // Turns about one axis add up: 30 + 60 = 90 degrees.
  EXPECT_TRUE(pf::sameRotation(Quat::angleAxis(30, Y) * Quat::angleAxis(60, Y), Quat::angleAxis(90, Y)));
  EXPECT_TRUE(near(Quat::angleAxis(37, {1, 2, 3}).inverse() * (Quat::angleAxis(37, {1, 2, 3}) * Z), Z));
}

TEST(Quat, EulerAnglesRoundTripIntoZeroTo360) {
  const Vec3 cases[] = {{0, 0, 0},   {10, 20, 30},  {0, 270, 0},  {350, 10, 5}, {45, 135, 300},
                        {90, 30, 0}, {270, 200, 0}, {89.5f, 0, 0}, {0, 0, 180},
                        // gimbal lock: y and z fold into one angle
                        {90, 30, 40}, {270, 10, 50},
                        // just below zero must not come back as 360
                        {-0.00001f, 0, 0}, {0, -0.00001f, 0}, {0, 0, -0.00001f}};
  for (Vec3 e : cases) {
    Quat q = Quat::euler(e);
    // The angles are not compared with the input, because several triples can give one turn, as at
    // x = 90 or 270. The turn is rebuilt from them and compared instead.
    Vec3 back = q.eulerAngles();
    for (float a : {back.x, back.y, back.z}) {
      EXPECT_GE(a, 0.0f);
      // Floats just below 360 are about 0.00003 apart, so -0.00001 + 360 rounds to 360 itself;
      // adding a full turn is not enough to stay in range.
      EXPECT_LT(a, 360.0f);
    }
    Quat again = Quat::euler(back);  // q and -q are the same turn
    // sameRotation() goes by the signed dot product and tells q from -q, so both signs have to be
    // tried.
    EXPECT_TRUE(pf::sameRotation(again, q) || pf::sameRotation(again, Quat{-q.x, -q.y, -q.z, -q.w}))
        << e.x << " " << e.y << " " << e.z << " came back as " << back.x << " " << back.y << " " << back.z;
  }
  // Floats near 270 and 330 are about 0.00003 apart, more than the default tolerance of 0.00001,
  // hence the wider one.
  EXPECT_TRUE(near(Quat::euler(-90, 0, 0).eulerAngles(), {270, 0, 0}, 1e-3f));
  EXPECT_TRUE(near(Quat::euler(0, -30, 0).eulerAngles(), {0, 330, 0}, 1e-3f));
}

TEST(Quat, NlerpClampsAndTakesTheShorterWay) {
  Quat a = Quat::identity(), b = Quat::angleAxis(90, Y);
  Quat minusB{-b.x, -b.y, -b.z, -b.w};  // the same turn written the long way round
  EXPECT_TRUE(pf::sameRotation(pf::nlerp(a, b, -1), a));
  EXPECT_TRUE(pf::sameRotation(pf::nlerp(a, b, 2), b));
  // Halfway, a normalised mix of two rotations gives exactly the middle angle; at other fractions
  // it need not match the angle in proportion.
  EXPECT_TRUE(near(pf::nlerp(a, b, 0.5f) * Z, Quat::angleAxis(45, Y) * Z));
  // The dot of a and minusB is negative. Mixed as they stand, they would meet at 135 degrees the
  // other way round, so one has to be negated first.
  EXPECT_TRUE(near(pf::nlerp(a, minusB, 0.5f) * Z, Quat::angleAxis(45, Y) * Z));
  // The plain mix at 0.3 has a squared length of about 0.877, so a result of 1 shows that it was
  // normalised.
  Quat m = pf::nlerp(a, b, 0.3f);
  EXPECT_NEAR(pf::dot(m, m), 1.0f, 1e-6f);
}

// The boundary values: 1e-5f squared is exactly the threshold, and "equal" means strictly below it.
TEST(Approximate, PositionsAndColoursEqualBelowTheSquaredThreshold) {
  EXPECT_EQ(pf::kSameDistanceSq, 9.99999944e-11f);
  EXPECT_EQ(1e-5f * 1e-5f, pf::kSameDistanceSq);
  const float atThreshold = 1e-5f, below = std::nextafter(1e-5f, 0.0f);
  // Squaring rounds, and neighbouring floats could end up with the same square; this makes sure
  // the "below" case really is below.
  ASSERT_LT(below * below, pf::kSameDistanceSq);
  struct Case {
    float d;
    bool same;
  } cases[] = {{0, true}, {below, true}, {atThreshold, false}, {std::nextafter(1e-5f, 1.0f), false}, {0.1f, false}};
  for (auto c : cases) {
    EXPECT_EQ(pf::samePosition({0, 0, 0}, {c.d, 0, 0}), c.same) << c.d;
    EXPECT_EQ(pf::samePosition({0, 0, 0}, {0, 0, -c.d}), c.same) << c.d;
    EXPECT_EQ(pf::sameColor({0, 0, 0, 0}, {0, 0, c.d, 0}), c.same) << c.d;
    EXPECT_EQ(pf::sameColor({0, 0, 0, 0}, {0, 0, 0, c.d}), c.same) << "alpha counts too " << c.d;
  }
  // The components add up: each below on its own, together above.
  float part = 0.7e-5f;
  EXPECT_TRUE(pf::samePosition({0, 0, 0}, {part, 0, 0}));
  // One part squared is 0.49e-10, under the threshold of about 1e-10; three of them sum to
  // 1.47e-10, over it.
  EXPECT_FALSE(pf::samePosition({0, 0, 0}, {part, part, part}));
  EXPECT_FALSE(pf::sameColor({0.2f, 0.2f, 0.2f, 1}, {0.2f + part, 0.2f + part, 0.2f, 1 - part}));
}

TEST(Approximate, RotationsEqualWhenTheDotIsAboveTheThreshold) {
  EXPECT_EQ(pf::kSameRotationDot, 0.99999899f);
  // The dot with the identity is simply w, so a quaternion of the form (0, 0, 0, w) sets the
  // compared value exactly.
  const float k = pf::kSameRotationDot;
  struct Case {
    const char* name;
    Quat b;
    bool same;
  } cases[] = {
      {"dot exactly at the threshold", {0, 0, 0, k}, false},
      {"dot one step above", {0, 0, 0, std::nextafter(k, 2.0f)}, true},
      {"0.1 degrees apart", Quat::angleAxis(0.1f, Y), true},    // dot = cos(0.05 deg) = 0.99999962
      {"0.2 degrees apart", Quat::angleAxis(0.2f, Y), false},   // dot = cos(0.1 deg) = 0.99999848
      {"the same turn, negated", {0, 0, 0, -1}, false},
  };
  // The negated identity has a dot of -1, far below the threshold, so it counts as different
  // although it turns nothing.
  for (const auto& c : cases) EXPECT_EQ(pf::sameRotation(Quat::identity(), c.b), c.same) << c.name;
}

TEST(Vec3, MoveTowardsNeverOvershootsAndNormalisedZeroStaysZero) {
  EXPECT_TRUE(near(pf::moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
  // The step of 3 is longer than the distance of 1, so the result must be the target itself, with
  // no rounding.
  EXPECT_EQ(pf::moveTowards({0, 0, 0}, {1, 0, 0}, 3), (Vec3{1, 0, 0}));
  // Distance and step are both zero here; dividing by that distance would give NaN.
  EXPECT_EQ(pf::moveTowards({2, 2, 2}, {2, 2, 2}, 0), (Vec3{2, 2, 2}));
  EXPECT_EQ(Vec3{}.normalized(), Vec3{});
  EXPECT_EQ((pf::Vec2{0, 0}).normalized(), pf::Vec2{});
  EXPECT_TRUE(near(Vec3{0, 3, 4}.normalized(), {0, 0.6f, 0.8f}));
  // The fraction 1.5 is held to 1, which returns the end point.
  EXPECT_EQ(pf::lerp({0, 0, 0}, {2, 4, 6}, 1.5f), (Vec3{2, 4, 6}));
}

}  // namespace
