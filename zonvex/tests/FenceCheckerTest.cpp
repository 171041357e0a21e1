/*
 * Tests the fence checker through its exported functions, from creation to release. The Checker
 * helper owns one handle, and its Set and Inside check the result code of each call, so the tests
 * compare just the answers. Most tests reuse one square and one table of points, which lets them
 * show that corner order, a repeated first vertex or the flag makes no difference.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Zonvex.h"

namespace {

struct Vertex {
  double x;
  double y;
};

// A checker made through the exports and freed at the end of the test.
class Checker {
 public:
  Checker() { EXPECT_EQ(LIBVORNIK_CreateFenceChecker(&m_handle), 0); }
  // Delegating creates the handle before Set uses it.
  explicit Checker(const std::vector<Vertex>& polygon) : Checker() { Set(polygon); }
  ~Checker() { LIBVORNIK_FreeFenceChecker(m_handle); }

  void Set(const std::vector<Vertex>& polygon, int flag = 0) {
    // Resetting first makes the new corners replace the old ones instead of extending them.
    EXPECT_EQ(LIBVORNIK_ResetFence(m_handle), 0);
    for (const Vertex& v : polygon) EXPECT_EQ(LIBVORNIK_AddFencePoint(m_handle, v.x, v.y, flag), 0);
  }
  bool Inside(double x, double y) const {
    // Neither 0 nor 1, so a call that reports success without writing an answer is caught below.
    unsigned char inside = 0xAA;
    EXPECT_EQ(LIBVORNIK_IsInFence(m_handle, x, y, &inside), 0);
    EXPECT_TRUE(inside == 0 || inside == 1);
    return inside == 1;
  }
  void* Handle() const { return m_handle; }

 private:
  void* m_handle = nullptr;
};

const std::vector<Vertex> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

struct PointCase {
  double x;
  double y;
  bool inside;
};

// Pins the edge rule: the sides x = 10 and y = 10 count as inside, the sides x = 0 and y = 0 as
// outside. Of the corners just (10, 10) is inside, since each of the others touches an outside
// side.
const PointCase kSquareCases[] = {
    {5, 5, true},     {10, 5, true},   {5, 10, true},  {10, 10, true},  // sides x = 10, y = 10
    {0, 5, false},    {5, 0, false},   {0, 0, false},  {10, 0, false},  {0, 10, false},
    {-1, 5, false},   {11, 5, false},  {5, -1, false}, {5, 11, false},  {-5, 20, false},
    {20, -5, false},  {9.999, 0.001, true},
};

TEST(FenceChecker, SquareInteriorSidesAndCorners) {
  Checker square(kSquare);
  for (const PointCase& c : kSquareCases) EXPECT_EQ(square.Inside(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(FenceChecker, CornerOrderAndClosingVertexChangeNothing) {
  const std::vector<std::vector<Vertex>> variants = {
      {{0, 10}, {10, 10}, {10, 0}, {0, 0}},          // clockwise
      {{10, 10}, {0, 10}, {0, 0}, {10, 0}},          // other start
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},  // first vertex repeated
  };
  for (const auto& polygon : variants) {
    Checker checker(polygon);
    for (const PointCase& c : kSquareCases) EXPECT_EQ(checker.Inside(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST(FenceChecker, TooFewVerticesContainNothing) {
  Checker empty;
  Checker single({{5, 5}});
  Checker segment({{0, 0}, {10, 10}});
  for (double x : {-1.0, 0.0, 2.5, 5.0, 10.0}) {
    for (double y : {-1.0, 0.0, 3.0, 5.0, 10.0}) {
      // Skips 4 of the 25 points, which leaves the answer on the line x = y open; the single
      // vertex (5, 5) lies there too.
      if (x == y) continue;  // on the segment
      EXPECT_FALSE(empty.Inside(x, y));
      EXPECT_FALSE(single.Inside(x, y));
      EXPECT_FALSE(segment.Inside(x, y));
    }
  }
}

TEST(FenceChecker, SelfCrossingPolygonFollowsEvenOdd) {
  // A pentagram: the central pentagon is covered twice and lies outside.
  Checker star({{0, 10}, {5.878, -8.09}, {-9.511, 3.09}, {9.511, 3.09}, {-5.878, -8.09}});
  // Going right from (0, 0), the edges are met at about x = 3.25 and x = 5.26: an even count, so
  // outside. From (6.5, 2) there is one crossing, at about x = 8.01, so that tip is inside.
  EXPECT_FALSE(star.Inside(0, 0));
  EXPECT_TRUE(star.Inside(0, 7));
  EXPECT_TRUE(star.Inside(6.5, 2));
  EXPECT_FALSE(star.Inside(0, 11));
}

TEST(FenceChecker, ResetKeepsBoundsButTestsTheNewPolygon) {
  Checker checker(kSquare);
  checker.Set({{100, 100}, {110, 100}, {110, 110}, {100, 110}});
  // The centre of the first square: a true answer here would mean that old corners survived the
  // reset.
  EXPECT_FALSE(checker.Inside(5, 5));
  EXPECT_TRUE(checker.Inside(105, 105));
  // The old extent still widens the box: a point below and left of the new
  // polygon but inside the old box reaches the crossing count.
  EXPECT_FALSE(checker.Inside(1, 1));
}

TEST(FenceChecker, FlagArgumentChangesNothing) {
  Checker zero, one, other;
  zero.Set(kSquare, 0);
  one.Set(kSquare, 1);
  other.Set(kSquare, -7);
  for (const PointCase& c : kSquareCases) {
    EXPECT_EQ(zero.Inside(c.x, c.y), c.inside);
    EXPECT_EQ(one.Inside(c.x, c.y), c.inside);
    EXPECT_EQ(other.Inside(c.x, c.y), c.inside);
  }
}

TEST(FenceChecker, NullHandleFailsEverywhere) {
  unsigned char inside = 0xAA;
  EXPECT_EQ(LIBVORNIK_ResetFence(nullptr), 1);
  EXPECT_EQ(LIBVORNIK_AddFencePoint(nullptr, 1, 2, 0), 1);
  EXPECT_EQ(LIBVORNIK_IsInFence(nullptr, 1, 2, &inside), 1);
  EXPECT_EQ(LIBVORNIK_FreeFenceChecker(nullptr), 1);
  // A failed call must leave the caller's byte as it was.
  EXPECT_EQ(inside, 0xAA);
}

}  // namespace
