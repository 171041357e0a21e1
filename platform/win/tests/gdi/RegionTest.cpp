/*
 * Checks GDI regions by asking them for single pixels, bounding boxes and region types, and then
 * by painting through them. The early tests need no device context: they build a region, probe it
 * and delete it. The last two tests draw on a GdiCanvas and read pixels back, to show that polygon
 * fill modes, region fills and clip regions reach the same pixels as the geometry says. Right and
 * bottom edges are exclusive throughout, which is why the probes sit right at an edge.
 */
#include "GdiCanvas.h"

TEST(GdiRegions, RoundRectRegionCutsOnlyTheCornerPixel) {
  // The region stops at 20, not 21, so its last pixel is (19, 19). That makes (19, 19) the bottom
  // right corner pixel, cut off just as (0, 0) is.
  const HRGN region = CreateRoundRectRgn(0, 0, 21, 21, 6, 6);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, 1, 0));
  EXPECT_TRUE(PtInRegion(region, 0, 1));
  EXPECT_FALSE(PtInRegion(region, 19, 19));
  EXPECT_TRUE(PtInRegion(region, 10, 10));
  RECT box;
  EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
  DeleteObject(region);
}

// Rounded and elliptic regions end a pixel before a rectangle's right and
// bottom edges: a window clipped by CreateRoundRectRgn(0, 0, cx + 1, cy + 1)
// is clipped to its own rectangle, and one clipped by (0, 0, cx, cy) leaves
// its last column and row to the parent.
TEST(GdiRegions, RoundedShapesEndBeforeTheRightAndBottomEdges) {
  const RECT wide{0, 0, 20, 10};
  struct Case {
    const char* name;
    HRGN region;
    // Expected bounds with exclusive right and bottom: a right of 19 means column 18 is the last
    // one inside. All five cases share that right edge and contain row 5, so the two point probes
    // in the loop fit each of them.
    RECT box;
  } cases[] = {
      {"round rect", CreateRoundRectRgn(0, 0, 20, 10, 4, 4), {0, 0, 19, 9}},
      {"round rect given right to left", CreateRoundRectRgn(20, 10, 0, 0, 4, 4), {0, 0, 19, 9}},
      {"round rect above the top", CreateRoundRectRgn(1, -5, 20, 10, 5, 5), {1, -5, 19, 9}},
      {"ellipse", CreateEllipticRgn(0, 0, 20, 10), {0, 0, 19, 9}},
      {"indirect ellipse", CreateEllipticRgnIndirect(&wide), {0, 0, 19, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT box{};
    EXPECT_NE(GetRgnBox(c.region, &box), NULLREGION);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
    EXPECT_TRUE(PtInRegion(c.region, 18, 5));
    EXPECT_FALSE(PtInRegion(c.region, 19, 5));
    DeleteObject(c.region);
  }
  const HRGN flat = CreateRoundRectRgn(5, 5, 5, 20, 4, 4);
  RECT box{};
  EXPECT_EQ(GetRgnBox(flat, &box), NULLREGION) << "no width, no pixel";
  DeleteObject(flat);
}

TEST(GdiRegions, CombineModes) {
  struct Case {
    int mode;
    bool inA, inB, inBoth;
    int type;
  };
  // The squares cover 0..9 and 5..14 on both axes and overlap in 5..9. AND leaves that one square,
  // hence a simple region, while DIFF leaves an L shape, which takes more than one rectangle. COPY
  // takes the first source and ignores the second.
  const Case cases[] = {
      {RGN_AND, false, false, true, SIMPLEREGION},
      {RGN_OR, true, true, true, COMPLEXREGION},
      {RGN_XOR, true, true, false, COMPLEXREGION},
      {RGN_DIFF, true, false, false, COMPLEXREGION},
      {RGN_COPY, true, false, true, SIMPLEREGION},
  };
  for (const Case& c : cases) {
    const HRGN a = CreateRectRgn(0, 0, 10, 10);
    const HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn needs an existing region as its destination, so an empty one is made first.
    const HRGN result = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(result, a, b, c.mode), c.type) << c.mode;
    EXPECT_EQ(PtInRegion(result, 1, 1) != 0, c.inA) << c.mode;
    EXPECT_EQ(PtInRegion(result, 12, 12) != 0, c.inB) << c.mode;
    EXPECT_EQ(PtInRegion(result, 7, 7) != 0, c.inBoth) << c.mode;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(result);
  }
}

TEST(GdiRegions, OffsetEqualRectInAndPolygon) {
  const HRGN a = CreateRectRgn(0, 0, 4, 4);
  const HRGN b = CreateRectRgn(2, 2, 6, 6);
  EXPECT_FALSE(EqualRgn(a, b));
  OffsetRgn(a, 2, 2);
  EXPECT_TRUE(EqualRgn(a, b));
  // After the offset the region covers pixels 2..5. A rectangle starting at 6 merely shares an
  // edge with it, while one starting at 5 shares pixel (5, 5).
  const RECT outside{6, 6, 8, 8}, touching{5, 5, 8, 8};
  EXPECT_FALSE(RectInRegion(a, &outside));
  EXPECT_TRUE(RectInRegion(a, &touching));
  SetRectRgn(b, 0, 0, 1, 1);
  EXPECT_TRUE(PtInRegion(b, 0, 0));
  EXPECT_FALSE(PtInRegion(b, 2, 2));

  const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
  // The slanted side runs along x + y = 10, so (1, 1) lies inside and (8, 8) beyond it.
  const HRGN polygon = CreatePolygonRgn(triangle, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(polygon, 1, 1));
  EXPECT_FALSE(PtInRegion(polygon, 8, 8));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(polygon);
  EXPECT_FALSE(PtInRegion(polygon, 1, 1)) << "stale handle";
}

TEST(GdiRegions, PolygonFillModes) {
  // A five-pointed star: its centre is outside with ALTERNATE, inside with WINDING.
  const POINT star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
  for (int mode : {ALTERNATE, WINDING}) {
    GdiCanvas canvas(21, 21);
    SetPolyFillMode(canvas.dc(), mode);
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    Polygon(canvas.dc(), star, 5);
    EXPECT_EQ(canvas.At(10, 10), mode == WINDING ? kBlack : kWhite);
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  }
}

TEST(GdiRegions, FillRgnAndClipRegion) {
  GdiCanvas canvas(10, 10);
  const HRGN region = CreateEllipticRgn(0, 0, 10, 10);
  const HBRUSH brush = CreateSolidBrush(kRed);
  FillRgn(canvas.dc(), region, brush);
  EXPECT_EQ(canvas.At(5, 5), kRed);
  EXPECT_EQ(canvas.At(0, 0), kWhite);
  SelectClipRgn(canvas.dc(), region);
  canvas.Fill(RECT{0, 0, 10, 10}, kBlue);
  EXPECT_EQ(canvas.At(0, 0), CLR_INVALID) << "outside the clip region";
  // The clip has to go before the corner can be read again. Its white then proves that the blue
  // fill was held back there.
  SelectClipRgn(canvas.dc(), nullptr);
  EXPECT_EQ(canvas.At(0, 0), kWhite);
  EXPECT_EQ(canvas.At(5, 5), kBlue);
  DeleteObject(brush);
  DeleteObject(region);
}
