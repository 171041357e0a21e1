#include <gtest/gtest.h>

#include <afxcmn.h>

#include <filesystem>
#include <fstream>

#include "MgrDevIcon.h"
#include "qw/ImageCodec.h"

namespace {

namespace fs = std::filesystem;

class TreeImageList : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tree_images_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    ASSERT_TRUE(list_.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 16));
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A 16x16 bitmap, white (the mask colour) but for one red pixel at (3, 4).
  void WriteBitmap(const char* name) {
    qw::ArgbImage image = qw::ArgbImage::Filled(16, 16, 0xFFFFFFFF);
    image.At(3, 4) = 0xFFFF0000;
    const std::vector<uint8_t> bytes = qw::EncodeBmp(image);
    std::ofstream(folder_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  CString Folder() const { return CString((folder_.wstring() + L"/").c_str()); }

  fs::path folder_;
  CImageList list_;
};

TEST_F(TreeImageList, AddsALoadedBitmapAndRefusesAMissingOne) {
  WriteBitmap("group.bmp");
  EXPECT_EQ(CMgrDevIcon::AddBitmapFile(Folder() + L"missing.bmp", RGB(255, 255, 255), &list_), 0);
  EXPECT_EQ(list_.GetImageCount(), 0);
  EXPECT_EQ(CMgrDevIcon::AddBitmapFile(Folder() + L"group.bmp", RGB(255, 255, 255), &list_), 1);
  EXPECT_EQ(list_.GetImageCount(), 1);
}

TEST_F(TreeImageList, EveryTreeImageKeepsItsIndexWhenFilesAreMissing) {
  const std::vector<CString> files = CMgrDevIcon::GetTreeImageFiles(Folder());
  ASSERT_EQ(files.size(), static_cast<size_t>(CMgrDevIcon::TREE_IMAGE_COUNT));
  const CString last = files.back();
  WriteBitmap(fs::path(last.GetString()).filename().string().c_str());

  CMgrDevIcon::LoadTreeImages(&list_, Folder());
  ASSERT_EQ(list_.GetImageCount(), CMgrDevIcon::TREE_IMAGE_COUNT);

  // Only the images of the written file hold a visible pixel: drawn over
  // black, the red pixel shows and the masked white does not.
  ASSERT_NE(files.front(), last);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ previous = SelectObject(memory, canvas);
  const RECT all = {0, 0, 16, 16};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ImageList_Draw(list_.GetSafeHandle(), 0, memory, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(GetPixel(memory, 3, 4), RGB(0, 0, 0)) << "a placeholder draws nothing";
  ImageList_Draw(list_.GetSafeHandle(), CMgrDevIcon::TREE_IMAGE_COUNT - 1, memory, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(GetPixel(memory, 3, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(memory, 5, 5), RGB(0, 0, 0));
  SelectObject(memory, previous);
  DeleteObject(canvas);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

}  // namespace
