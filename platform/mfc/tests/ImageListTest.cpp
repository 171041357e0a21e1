/*
 * Tests CImageList as a container of images and as the owner of a native handle. Small bitmaps and
 * icons are added, drawn into a memory DC and checked by pixel and by count. The remaining tests
 * follow the handle through Attach, Detach, destruction and the handle maps, to pin down which
 * object may destroy the list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "afxcmn.h"
#include "qw/GdiBitmap.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Two 2 x 2 images side by side: the first white, the second red.
HBITMAP WhiteThenRedStrip() {
  const uint32_t w = 0xFFFFFFFFu, r = 0xFFFF0000u;
  // Both rows are the same, so the result does not depend on whether rows run from the top or the
  // bottom.
  const uint32_t pixels[8] = {w, w, r, r, w, w, r, r};
  return qw::CreateBitmapFromArgb(4, 2, pixels, 24);
}

TEST(CImageListTest, CreateAddDrawAndRemove) {
  CImageList list;
  EXPECT_EQ(list.GetSafeHandle(), nullptr);
  ASSERT_TRUE(list.Create(2, 2, ILC_COLOR24 | ILC_MASK, 2, 2));
  EXPECT_FALSE(list.Create(2, 2, ILC_COLOR24, 1, 1)) << "an object holds one list";

  const HBITMAP strip = WhiteThenRedStrip();
  // The strip is 4 wide and images are 2 wide, so each Add appends two and returns the index of
  // the first: 0, then 2. Here white becomes the transparent colour.
  EXPECT_EQ(list.Add(strip, kWhite), 0);
  EXPECT_EQ(list.Add(strip, static_cast<HBITMAP>(nullptr)), 2);
  // The list keeps its own copy of the pixels, so the strip can go.
  DeleteObject(strip);
  EXPECT_EQ(list.GetImageCount(), 4);
  IMAGEINFO info{};
  EXPECT_TRUE(list.GetImageInfo(1, &info));
  EXPECT_EQ(list.SetBkColor(kBlue), static_cast<COLORREF>(CLR_NONE));
  EXPECT_EQ(list.GetBkColor(), kBlue);

  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP target = CreateCompatibleBitmap(screen, 4, 2);
  ReleaseDC(nullptr, screen);
  const HGDIOBJ previous = SelectObject(dc, target);
  EXPECT_TRUE(list.Draw(dc, 0, POINT{0, 0}, ILD_NORMAL));
  // Drawn at x = 2, the red image covers columns 2 and 3, hence the check at (3, 1).
  EXPECT_TRUE(list.Draw(dc, 1, POINT{2, 0}, ILD_NORMAL));
  EXPECT_EQ(GetPixel(dc, 0, 0), kBlue) << "the list's background behind masked pixels";
  EXPECT_EQ(GetPixel(dc, 3, 1), kRed);
  // The bitmap must leave the DC before it is deleted.
  SelectObject(dc, previous);
  DeleteObject(target);
  DeleteDC(dc);

  EXPECT_TRUE(list.Remove(0));
  EXPECT_EQ(list.GetImageCount(), 3);
}

TEST(CImageListTest, IconsCopiesAndHandleOwnership) {
  CImageList list;
  ASSERT_TRUE(list.Create(2, 2, ILC_COLOR32 | ILC_MASK, 1, 1));
  const uint32_t pixels[4] = {0, 0xFFFF0000u, 0xFFFF0000u, 0};
  const HICON icon = qw::CreateIconFromArgb(2, 2, pixels, false, 0, 0);
  EXPECT_EQ(list.Add(icon), 0);
  EXPECT_EQ(list.Replace(0, icon), 0);
  DestroyIcon(icon);
  // The extracted icon is a new one that the caller must destroy.
  const HICON extracted = list.ExtractIcon(0);
  EXPECT_NE(extracted, nullptr);
  DestroyIcon(extracted);

  CImageList copy;
  ASSERT_TRUE(copy.Create(&list));
  EXPECT_EQ(copy.GetImageCount(), 1);

  // After Detach the object holds nothing, so DeleteImageList has nothing to delete and the raw
  // handle must be destroyed by someone else.
  const HIMAGELIST handle = list.Detach();
  EXPECT_EQ(list.m_hImageList, nullptr);
  EXPECT_FALSE(list.DeleteImageList());
  EXPECT_EQ(ImageList_GetImageCount(handle), 1) << "a detached list lives on";
  {
    // Leaving this scope runs the destructor, which destroys the attached list.
    CImageList owner;
    ASSERT_TRUE(owner.Attach(handle));
  }
  EXPECT_EQ(ImageList_GetImageCount(handle), 0) << "the owner destroyed it";
  EXPECT_FALSE(ImageList_Destroy(handle));
}

TEST(CImageListHandles, FromHandleFindsTheOwnerOrLendsAWrapperThatOwnsNothing) {
  CImageList owned;
  ASSERT_TRUE(owned.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1));
  EXPECT_EQ(CImageList::FromHandle(owned.GetSafeHandle()), &owned);

  const HIMAGELIST raw = ImageList_Create(8, 8, ILC_COLOR24, 1, 1);
  // No object owns this handle, so FromHandle makes a temporary wrapper. It is absent from the
  // permanent map, and the pointer is dead after DeleteTempMap.
  CImageList* wrapper = CImageList::FromHandle(raw);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->GetSafeHandle(), raw);
  EXPECT_EQ(CImageList::FromHandlePermanent(raw), nullptr);
  CImageList::DeleteTempMap();
  EXPECT_TRUE(ImageList_Destroy(raw)) << "the list outlives its wrapper";

  // Detach also takes the handle out of the permanent map, which leaves the test to destroy it.
  const HIMAGELIST detached = owned.Detach();
  EXPECT_EQ(CImageList::FromHandlePermanent(detached), nullptr);
  ImageList_Destroy(detached);
  EXPECT_EQ(CImageList::FromHandle(nullptr), nullptr);
}

}  // namespace
