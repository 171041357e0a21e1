#include <gtest/gtest.h>

#include "ImageFiles.h"
#include "qw/GdiBitmap.h"
#include "qw/ImageCodec.h"
#include "qw/ImageResources.h"
#include "windows.h"
#include "win/images.h"

namespace {

using images_test::BmpLayout;
using images_test::MakeBmp;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

struct BitmapPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

BitmapPixels Read(HANDLE bitmap) {
  BitmapPixels pixels;
  EXPECT_TRUE(qw::ReadBitmapArgb(static_cast<HBITMAP>(bitmap), &pixels.width, &pixels.height, &pixels.argb));
  return pixels;
}

int DepthOf(HANDLE bitmap) {
  BITMAP info{};
  EXPECT_NE(GetObjectW(bitmap, sizeof(info), &info), 0);
  return info.bmBitsPixel;
}

class LoadImageTest : public ::testing::Test {
 protected:
  ~LoadImageTest() override { qw::SetImageResourceResolver(nullptr); }

  std::wstring Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    images_test::WriteFile(folder_.path() / name, bytes);
    return folder_.WidePath(name);
  }

  images_test::TempFolder folder_;
};

TEST_F(LoadImageTest, BitmapFileGivesItsPixels) {
  const std::vector<uint32_t> colors{0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF, 0x000000};
  const auto path = Write("colors.bmp", MakeBmp(BmpLayout{3, 2, 24, false, {}, {}}, colors));
  HANDLE bitmap = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(bitmap, nullptr);
  const BitmapPixels pixels = Read(bitmap);
  EXPECT_EQ(pixels.width, 3);
  EXPECT_EQ(pixels.height, 2);
  EXPECT_EQ(pixels.argb, (std::vector<uint32_t>{kRed, kGreen, kBlue, 0xFF123456, 0xFFABCDEF, 0xFF000000}));
  DeleteObject(bitmap);
}

TEST_F(LoadImageTest, DibSectionKeepsTheFileDepthForEveryDepth) {
  // Black and white, which a one-bit bitmap can hold.
  constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
  const std::vector<uint32_t> indices{0, 1, 1, 0, 1, 0};
  const std::vector<uint32_t> colors{0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000};
  for (int depth : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(depth);
    const bool paletted = depth <= 8;
    const BmpLayout layout{3, 2, depth, false, {}, paletted ? std::vector<uint32_t>{0x000000, 0xFFFFFF} : std::vector<uint32_t>{}};
    const auto path = Write("depth.bmp", MakeBmp(layout, paletted ? indices : colors));
    HANDLE bitmap = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(DepthOf(bitmap), depth);
    EXPECT_EQ(Read(bitmap).argb, (std::vector<uint32_t>{kBlack, kWhite, kWhite, kBlack, kWhite, kBlack}));
    DeleteObject(bitmap);
  }
}

TEST_F(LoadImageTest, TruncatedOrMissingBitmapFails) {
  auto bytes = MakeBmp(BmpLayout{3, 2, 24, false, {}, {}}, std::vector<uint32_t>(6, 0));
  bytes.resize(bytes.size() - 1);
  const auto path = Write("short.bmp", bytes);
  EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  SetLastError(0);
  const auto missing = folder_.WidePath("missing.bmp");
  EXPECT_EQ(LoadImageW(nullptr, missing.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(LoadImageTest, RequestedSizeStretchesTheBitmapAndCopyImageToo) {
  const auto path = Write("two.bmp", MakeBmp(BmpLayout{2, 1, 24, false, {}, {}}, {0xFF0000, 0x0000FF}));
  HANDLE bitmap = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 4, 2, LR_LOADFROMFILE);
  ASSERT_NE(bitmap, nullptr);
  const BitmapPixels loaded = Read(bitmap);
  EXPECT_EQ(loaded.width, 4);
  EXPECT_EQ(loaded.height, 2);
  EXPECT_EQ(loaded.argb, (std::vector<uint32_t>{kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}));
  HANDLE copy = CopyImage(bitmap, IMAGE_BITMAP, 2, 1, LR_COPYDELETEORG);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Read(copy).argb, (std::vector<uint32_t>{kRed, kBlue}));
  DeleteObject(copy);
}

TEST_F(LoadImageTest, IconFileGivesTheDefaultSizeAndCursorItsHotspot) {
  auto entry = [](int side, uint32_t color) {
    return images_test::IconEntryBytes{side, side, 32, side / 2, side / 4,
                                       qw::EncodePng(qw::ArgbImage::Filled(side, side, color))};
  };
  const auto icon = Write("app.ico", images_test::MakeIconFile(false, {entry(16, kRed), entry(32, kGreen)}));
  HANDLE loaded = LoadImageW(nullptr, icon.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
  ASSERT_NE(loaded, nullptr);
  qw::IconPixels pixels;
  ASSERT_TRUE(qw::ReadIconArgb(static_cast<HICON>(loaded), &pixels));
  EXPECT_EQ(pixels.width, 32);
  EXPECT_EQ(pixels.argb[0], kGreen);
  DestroyIcon(static_cast<HICON>(loaded));

  const auto cursor = Write("hand.cur", images_test::MakeIconFile(true, {entry(32, kBlue)}));
  loaded = LoadImageW(nullptr, cursor.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(qw::ReadIconArgb(static_cast<HICON>(loaded), &pixels));
  EXPECT_TRUE(pixels.isCursor);
  EXPECT_EQ(pixels.hotX, 16);
  EXPECT_EQ(pixels.hotY, 8);
  DestroyCursor(static_cast<HCURSOR>(loaded));
}

TEST_F(LoadImageTest, ResourceIdsGoThroughTheResolver) {
  const auto path = Write("res.bmp", MakeBmp(BmpLayout{1, 1, 24, false, {}, {}}, {0x00FF00}));
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x400000);
  qw::SetImageResourceResolver([&](HINSTANCE instance, LPCWSTR name, UINT type) {
    const bool known = instance == module && name == MAKEINTRESOURCEW(130) && type == IMAGE_BITMAP;
    return known ? path : std::wstring();
  });
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(130));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(Read(bitmap).argb, std::vector<uint32_t>{kGreen});
  DeleteObject(bitmap);
  SetLastError(0);
  EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(131)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(MemoryStreamTest, StreamOverAGlobalBlockReadsSeeksAndLeavesTheBlock) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  for (BYTE i = 0; i < 4; ++i) bytes[i] = BYTE(10 + i);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  LARGE_INTEGER move{};
  move.QuadPart = 1;
  ASSERT_EQ(stream->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
  BYTE read[8] = {};
  ULONG count = 0;
  EXPECT_EQ(stream->Read(read, sizeof(read), &count), S_FALSE);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(read[0], 11);
  EXPECT_EQ(read[2], 13);
  EXPECT_EQ(stream->Write(read, 1, nullptr), STG_E_MEDIUMFULL);
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(GlobalSize(block), 4u);
  GlobalFree(block);
}

TEST(MemoryStreamTest, MemStreamGrowsOnWriteAndClonesShareTheBytes) {
  const BYTE initial[] = {1, 2};
  IStream* stream = SHCreateMemStream(initial, sizeof(initial));
  ASSERT_NE(stream, nullptr);
  LARGE_INTEGER end{};
  ASSERT_EQ(stream->Seek(end, STREAM_SEEK_END, nullptr), S_OK);
  const BYTE more[] = {3, 4, 5};
  ASSERT_EQ(stream->Write(more, sizeof(more), nullptr), S_OK);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 5u);
  IStream* clone = nullptr;
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  ASSERT_EQ(clone->Seek(end, STREAM_SEEK_SET, nullptr), S_OK);
  BYTE all[5] = {};
  EXPECT_EQ(clone->Read(all, sizeof(all), nullptr), S_OK);
  EXPECT_EQ(all[4], 5);
  clone->Release();
  stream->Release();
}

}  // namespace
