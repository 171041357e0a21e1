/*
 * Checks how image lists store and manage their images: adding strips, removing, replacing,
 * copying, resizing, duplicating and loading from a file, and how calls fail on bad arguments or
 * dead handles. The fixture supplies an empty masked 4 x 4 list and two helpers, one that adds
 * solid-colour images and one that draws an image and samples it, so a test can follow which image
 * sits at which index. The remaining tests make their own lists, and the last one fills a single
 * list from two threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Canvas.h"

namespace {

class ImageListFixture : public ::testing::Test {
 protected:
  void SetUp() override { list_ = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 4, 4); }
  void TearDown() override { ImageList_Destroy(list_); }

  // Builds one solid 4 x 4 image per colour, side by side in a single bitmap, and returns the
  // index of the first one added. White is the mask colour, so a white entry would become a fully
  // transparent image.
  int AddStrip(const std::vector<COLORREF>& imageColors) {
    std::vector<COLORREF> columns;
    for (COLORREF color : imageColors) columns = Join(columns, Repeat(color, 4));
    const HBITMAP strip = ColumnsBitmap(columns, 4);
    const int first = ImageList_AddMasked(list_, strip, kWhite);
    DeleteObject(strip);
    return first;
  }

  COLORREF DrawnColor(int index) {
    // The canvas is white, so a transparent image reads as white, while a failed draw gives
    // CLR_INVALID and cannot be mistaken for a colour.
    Canvas canvas(4, 4, kWhite);
    if (!ImageList_Draw(list_, index, canvas.dc(), 0, 0, ILD_NORMAL)) return CLR_INVALID;
    return canvas.At(1, 1);
  }

  HIMAGELIST list_ = nullptr;
};

TEST_F(ImageListFixture, StripAddsOneImagePerWidthAndReturnsTheFirstIndex) {
  EXPECT_EQ(AddStrip({kBlack}), 0);
  // The strip is 12 pixels wide, which makes 12 / 4 = 3 images at indexes 1 to 3, after the black
  // one at 0.
  EXPECT_EQ(AddStrip({kRed, kGreen, kBlue}), 1);
  EXPECT_EQ(ImageList_GetImageCount(list_), 4);
  EXPECT_EQ(DrawnColor(1), kRed);
  EXPECT_EQ(DrawnColor(2), kGreen);
  EXPECT_EQ(DrawnColor(3), kBlue);
}

TEST_F(ImageListFixture, BitmapNarrowerThanAnImageAddsOnePaddedImage) {
  const HBITMAP narrow = ColumnsBitmap({kRed, kRed}, 2);
  EXPECT_EQ(ImageList_AddMasked(list_, narrow, kWhite), 0);
  DeleteObject(narrow);
  Canvas canvas(4, 4, kBlue);
  ASSERT_TRUE(ImageList_Draw(list_, 0, canvas.dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(canvas.At(1, 1), kRed);
  // The bitmap is only 2 x 2, so (3, 3) lies in the padding, which must be transparent and not
  // black.
  EXPECT_EQ(canvas.At(3, 3), kBlue);
}

TEST_F(ImageListFixture, RemoveTakesOneImageOrAll) {
  AddStrip({kRed, kGreen, kBlue});
  EXPECT_FALSE(ImageList_Remove(list_, 3));
  // The test uses -2 because -1 is the value that means all images.
  EXPECT_FALSE(ImageList_Remove(list_, -2));
  EXPECT_TRUE(ImageList_Remove(list_, 0));
  // Later images move down by one after a removal, so green, formerly at 1, is now at 0.
  EXPECT_EQ(DrawnColor(0), kGreen);
  EXPECT_TRUE(ImageList_RemoveAll(list_));
  EXPECT_EQ(ImageList_GetImageCount(list_), 0);
  // The temporary canvas lives until the end of the whole expression, so its DC is still valid
  // during the draw.
  EXPECT_FALSE(ImageList_Draw(list_, 0, Canvas(4, 4, kWhite).dc(), 0, 0, ILD_NORMAL));
}

TEST_F(ImageListFixture, ReplaceCopyAndSetImageCount) {
  AddStrip({kRed, kGreen});
  const HBITMAP blue = ColumnsBitmap(Repeat(kBlue, 4), 4);
  EXPECT_TRUE(ImageList_Replace(list_, 1, blue, nullptr));
  EXPECT_FALSE(ImageList_Replace(list_, 2, blue, nullptr));
  DeleteObject(blue);
  EXPECT_EQ(DrawnColor(1), kBlue);

  // The destination index comes before the source index. From red, blue the swap gives blue, red;
  // the move then copies image 0 over image 1, which gives blue, blue.
  EXPECT_TRUE(ImageList_Copy(list_, 0, list_, 1, ILCF_SWAP));
  EXPECT_EQ(DrawnColor(0), kBlue);
  EXPECT_EQ(DrawnColor(1), kRed);
  EXPECT_TRUE(ImageList_Copy(list_, 1, list_, 0, ILCF_MOVE));
  EXPECT_EQ(DrawnColor(1), kBlue);

  EXPECT_TRUE(ImageList_SetImageCount(list_, 3));
  EXPECT_EQ(DrawnColor(2), kWhite) << "a new image is transparent";
  EXPECT_TRUE(ImageList_SetImageCount(list_, 1));
  EXPECT_EQ(ImageList_GetImageCount(list_), 1);
}

TEST_F(ImageListFixture, ImageInfoGivesTheStripsAndTheImageRectangle) {
  AddStrip({kRed, kGreen});
  IMAGEINFO info{};
  ASSERT_TRUE(ImageList_GetImageInfo(list_, 1, &info));
  EXPECT_EQ(info.rcImage.right - info.rcImage.left, 4);
  EXPECT_EQ(info.rcImage.bottom - info.rcImage.top, 4);
  ASSERT_NE(info.hbmMask, nullptr);
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(qw::ReadBitmapArgb(info.hbmImage, &width, &height, &pixels));
  // The pixels are stored row by row, so the index is top * width + left. The mask drops the alpha
  // byte and leaves pure green, the colour of image 1.
  EXPECT_EQ(pixels[static_cast<size_t>(info.rcImage.top) * width + info.rcImage.left] & 0xFFFFFF, 0x00FF00u);
  EXPECT_FALSE(ImageList_GetImageInfo(list_, 2, &info));

  // A list created without ILC_MASK has no mask bitmap to report.
  const HIMAGELIST plain = ImageList_Create(4, 4, ILC_COLOR32, 1, 1);
  ImageList_SetImageCount(plain, 1);
  ASSERT_TRUE(ImageList_GetImageInfo(plain, 0, &info));
  EXPECT_EQ(info.hbmMask, nullptr);
  ImageList_Destroy(plain);
}

TEST_F(ImageListFixture, SizeAndBackgroundSettings) {
  AddStrip({kRed});
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list_, &cx, &cy));
  EXPECT_EQ(cx, 4);
  EXPECT_EQ(cy, 4);
  // A zero width is refused before the valid change, so the size and the image are still there for
  // the next call.
  EXPECT_FALSE(ImageList_SetIconSize(list_, 0, 16));
  EXPECT_TRUE(ImageList_SetIconSize(list_, 16, 16));
  EXPECT_EQ(ImageList_GetImageCount(list_), 0) << "a new size drops the images";

  EXPECT_EQ(ImageList_GetBkColor(list_), CLR_NONE);
  EXPECT_EQ(ImageList_SetBkColor(list_, kGreen), CLR_NONE);
  EXPECT_EQ(ImageList_GetBkColor(list_), kGreen);
}

TEST_F(ImageListFixture, DuplicateIsIndependent) {
  AddStrip({kRed});
  const HIMAGELIST copy = ImageList_Duplicate(list_);
  ASSERT_NE(copy, nullptr);
  // Emptying the original must leave the copy's image in place, which shows that the two share no
  // storage.
  ImageList_RemoveAll(list_);
  EXPECT_EQ(ImageList_GetImageCount(copy), 1);
  ImageList_Destroy(copy);
}

TEST_F(ImageListFixture, UnreadableBitmapsAddNothing) {
  EXPECT_EQ(ImageList_AddMasked(list_, nullptr, kWhite), -1);
  const HBITMAP image = ColumnsBitmap(Repeat(kRed, 4), 4);
  // The colour bitmap is valid here and only the mask handle is made up, yet the whole call must
  // fail and add no image.
  EXPECT_EQ(ImageList_Add(list_, image, reinterpret_cast<HBITMAP>(0x7FFFFFF0)), -1);
  DeleteObject(image);
  EXPECT_EQ(ImageList_Add(list_, image, nullptr), -1) << "a deleted bitmap";
  EXPECT_EQ(ImageList_AddIcon(list_, nullptr), -1);
  EXPECT_EQ(ImageList_GetImageCount(list_), 0);
}

TEST(ImageListHandle, InvalidArgumentsAndStaleHandlesFailSafely) {
  EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR24, 1, 1), nullptr);
  const HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  ASSERT_TRUE(ImageList_Destroy(list));
  // The handle now refers to a destroyed list, and the calls that follow must report failure
  // through their own return values: FALSE, 0 or null.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_EQ(ImageList_SetImageCount(list, 2), FALSE);
  EXPECT_EQ(ImageList_GetIcon(list, 0, 0), nullptr);
  EXPECT_EQ(ImageList_Duplicate(list), nullptr);
  Canvas canvas(16, 16, kWhite);
  EXPECT_FALSE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_NORMAL));

  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(ImageList_Destroy(reinterpret_cast<HIMAGELIST>(event))) << "only image lists are destroyed";
  // SetEvent succeeds only if the event is still open, so this proves that the refused destroy did
  // not close it.
  EXPECT_TRUE(SetEvent(event));
  CloseHandle(event);
}

void WriteBmp24(const std::filesystem::path& path, const std::vector<COLORREF>& columns, int height) {
  const int width = static_cast<int>(columns.size());
  // BMP rows are padded to a multiple of 4 bytes: width 3 needs 9 bytes and takes 12, while width
  // 4 needs exactly 12.
  const int rowBytes = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + rowBytes * height;
  info.biSize = sizeof(info);
  info.biWidth = width;
  // A positive height means that rows are stored bottom-up; as all rows here are equal, the
  // writing order makes no difference.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info), sizeof(info));
  for (int y = 0; y < height; ++y) {
    std::vector<char> row(rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      // BMP stores a 24-bit pixel as blue, green, red.
      row[x * 3] = static_cast<char>(GetBValue(columns[x]));
      row[x * 3 + 1] = static_cast<char>(GetGValue(columns[x]));
      row[x * 3 + 2] = static_cast<char>(GetRValue(columns[x]));
    }
    out.write(row.data(), rowBytes);
  }
}

TEST(ImageListLoad, LoadsAStripFromAFileWithItsMaskColour) {
  // The process id in the name keeps test processes that run at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("imagelist_strip_" + std::to_string(GetCurrentProcessId()) + ".bmp");
  WriteBmp24(path, {kWhite, kRed, kGreen, kWhite}, 2);
  // At an image width of 2, the four columns split into white, red and green, white.
  const HIMAGELIST list =
      ImageList_LoadImageW(nullptr, path.wstring().c_str(), 2, 0, kWhite, IMAGE_BITMAP, LR_LOADFROMFILE);
  // The file is removed before the first assertion, so a failed load does not leave it behind.
  std::filesystem::remove(path);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  Canvas canvas(4, 2, kBlue);
  ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_NORMAL);
  // Placing image 1 at x = 2 rebuilds the strip on the canvas, with blue where the file had white.
  ImageList_Draw(list, 1, canvas.dc(), 2, 0, ILD_NORMAL);
  EXPECT_EQ(canvas.At(0, 0), kBlue);
  EXPECT_EQ(canvas.At(1, 1), kRed);
  EXPECT_EQ(canvas.At(2, 0), kGreen);
  EXPECT_EQ(canvas.At(3, 1), kBlue);
  ImageList_Destroy(list);

  EXPECT_EQ(ImageList_LoadImageW(nullptr, L"/nonexistent/strip.bmp", 2, 0, kWhite, IMAGE_BITMAP, LR_LOADFROMFILE),
            nullptr);
}

TEST(ImageListThreads, ListsCanBeFilledAndDrawnFromSeveralThreads) {
  // The list starts with no room for images, so it has to grow while both threads use it.
  const HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 0, 8);
  const auto work = [list] {
    const HBITMAP bitmap = ColumnsBitmap({kRed, kWhite}, 2);
    Canvas canvas(2, 2, kBlue);
    for (int i = 0; i < 20; ++i) {
      // No image is ever removed here, so the returned index stays valid even when the other
      // thread adds in between.
      const int index = ImageList_AddMasked(list, bitmap, kWhite);
      ImageList_Draw(list, index, canvas.dc(), 0, 0, ILD_NORMAL);
      IMAGEINFO info;
      ImageList_GetImageInfo(list, index, &info);
    }
    DeleteObject(bitmap);
  };
  std::thread first(work), second(work);
  first.join();
  second.join();
  // Two threads adding 20 images each must give 40; a smaller count would mean that an addition
  // was lost. Both are joined first, so nothing changes the list during the count or the destroy.
  EXPECT_EQ(ImageList_GetImageCount(list), 40);
  ImageList_Destroy(list);
}

}  // namespace
