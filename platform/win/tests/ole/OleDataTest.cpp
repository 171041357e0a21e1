/*
 * Tests who owns what in the OLE data calls, and the layout that GetRegionData returns. The
 * ownership tests use a BytesDataObject on the stack and read its reference count to see who still
 * holds it. The region tests ask for the size first and then for the data.
 */
#include <gtest/gtest.h>
#include <ole2.h>
#include <windows.h>

#include <vector>

#include "OleFixture.h"

namespace {

TEST(ReleaseStgMedium, ReleasesTheOwnerInsteadOfFreeingTheBlock) {
  BytesDataObject owner(CF_TEXT, "x");
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  medium.pUnkForRelease = &owner;
  // This reference belongs to the medium. ReleaseStgMedium gives it back through pUnkForRelease,
  // taking the count from 2 to 1, and leaves the block alone.
  owner.AddRef();
  ReleaseStgMedium(&medium);
  EXPECT_EQ(owner.Refs(), 1u);
  EXPECT_EQ(GlobalSize(block), 4u);  // still the owner's
  EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_NULL));

  // The same medium again, now without an owner: this needs the first release to have cleared
  // pUnkForRelease, so that the block itself is freed.
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(medium.hGlobal, nullptr);
}

TEST(OleClipboard, HoldsTheDataObjectUntilReplaced) {
  BytesDataObject first(CF_TEXT, "a");
  LPDATAOBJECT got = nullptr;
  ASSERT_EQ(OleSetClipboard(&first), S_OK);
  EXPECT_EQ(first.Refs(), 2u);
  ASSERT_EQ(OleGetClipboard(&got), S_OK);
  EXPECT_EQ(got, &first);
  got->Release();
  // Emptying the clipboard drops its reference, which must happen before the object on the stack
  // goes away.
  ASSERT_EQ(OleSetClipboard(nullptr), S_OK);
  EXPECT_EQ(first.Refs(), 1u);
  EXPECT_EQ(OleGetClipboard(&got), E_FAIL);
  EXPECT_EQ(got, nullptr);
}

TEST(GetRegionData, GivesTheBandsAsRectangles) {
  HRGN region = CreateRectRgn(0, 0, 10, 10);
  HRGN other = CreateRectRgn(20, 5, 30, 10);
  CombineRgn(region, region, other, RGN_OR);
  const DWORD size = GetRegionData(region, 0, nullptr);
  ASSERT_GE(size, sizeof(RGNDATAHEADER));
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  EXPECT_EQ(GetRegionData(region, size - 1, data), 0u);
  ASSERT_EQ(GetRegionData(region, size, data), size);
  EXPECT_EQ(data->rdh.iType, static_cast<DWORD>(RDH_RECTANGLES));
  EXPECT_EQ(data->rdh.nRgnSize, data->rdh.nCount * sizeof(RECT));
  EXPECT_EQ(data->rdh.rcBound.right, 30);
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  // How the region is cut into rectangles is left open. Only their order from top to bottom and
  // the total area count: 10 x 10 plus 10 x 5.
  int area = 0;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    area += (rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
    if (i > 0) {
      EXPECT_GE(rects[i].top, rects[i - 1].top);
    }
  }
  EXPECT_EQ(area, 100 + 50);
  DeleteObject(other);
  DeleteObject(region);
}

TEST(GetRegionData, EmptyAndStaleRegions) {
  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  RGNDATA data{};
  ASSERT_EQ(GetRegionData(empty, sizeof(data), &data), sizeof(data));
  EXPECT_EQ(data.rdh.nCount, 0u);
  DeleteObject(empty);
  EXPECT_EQ(GetRegionData(empty, 0, nullptr), 0u);
}

}  // namespace
