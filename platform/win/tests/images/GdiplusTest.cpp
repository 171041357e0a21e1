#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "ImageFiles.h"
#include "gdiplus.h"
#include "qw/GdiBitmap.h"
#include "qw/ImageCodec.h"
#include "qw/Paths.h"
#include "win/images.h"

namespace {

using namespace Gdiplus;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kMagenta = 0xFFFF00FF;
constexpr uint32_t kGrey = 0xFF808080;

class GdiplusTest : public ::testing::Test {
 protected:
  GdiplusTest() {
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
  }
  ~GdiplusTest() override { GdiplusShutdown(token_); }

  std::wstring Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    images_test::WriteFile(folder_.path() / name, bytes);
    return folder_.WidePath(name);
  }

  // The encoder lookup as the image classes of the program do it.
  static CLSID EncoderFor(const wchar_t* mime) {
    UINT count = 0, size = 0;
    EXPECT_EQ(GetImageEncodersSize(&count, &size), Ok);
    std::vector<uint8_t> block(size);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(block.data());
    EXPECT_EQ(GetImageEncoders(count, size, encoders), Ok);
    for (UINT i = 0; i < count; ++i) {
      if (std::wcscmp(encoders[i].MimeType, mime) == 0) return encoders[i].Clsid;
    }
    ADD_FAILURE() << "no encoder";
    return CLSID{};
  }

  Status SaveJpeg(Image* image, const std::wstring& path, ULONG quality) {
    const CLSID jpeg = EncoderFor(L"image/jpeg");
    EncoderParameters parameters{};
    parameters.Count = 1;
    parameters.Parameter[0] = EncoderParameter{EncoderQuality, 1, EncoderParameterValueTypeLong, &quality};
    return image->Save(path.c_str(), &jpeg, &parameters);
  }

  ULONG_PTR token_ = 0;
  images_test::TempFolder folder_;
};

qw::ArgbImage Checkers(int side) {
  qw::ArgbImage image = qw::ArgbImage::Filled(side, side, 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) image.At(x, y) = ((x / 4 + y / 4) % 2) ? 0xFF2060A0 : 0xFFE0C040;
  }
  return image;
}

TEST_F(GdiplusTest, MissingFileGivesAnEmptyImageWithAStatus) {
  const auto path = folder_.WidePath("missing.png");
  std::unique_ptr<Image> image(Image::FromFile(path.c_str()));
  ASSERT_NE(image, nullptr);
  EXPECT_NE(image->GetLastStatus(), Ok);
  EXPECT_EQ(image->GetHeight(), 0u);
  EXPECT_EQ(image->GetWidth(), 0u);
  EXPECT_EQ(image->GetLastStatus(), InvalidParameter);
  EXPECT_EQ(image->GetLastStatus(), Ok);
}

TEST_F(GdiplusTest, SavedJpegKeepsItsSizeAndQualityDecidesTheFileSize) {
  const auto source = Write("source.png", qw::EncodePng(Checkers(48)));
  std::unique_ptr<Image> image(Image::FromFile(source.c_str()));
  ASSERT_EQ(image->GetLastStatus(), Ok);
  EXPECT_EQ(image->GetType(), ImageTypeBitmap);
  const auto low = folder_.WidePath("low.jpg");
  const auto high = folder_.WidePath("high.jpg");
  ASSERT_EQ(SaveJpeg(image.get(), low, 10), Ok);
  ASSERT_EQ(SaveJpeg(image.get(), high, 90), Ok);
  EXPECT_LT(std::filesystem::file_size(folder_.path() / "low.jpg"), std::filesystem::file_size(folder_.path() / "high.jpg"));
  std::unique_ptr<Image> reread(Image::FromFile(high.c_str()));
  EXPECT_EQ(reread->GetWidth(), 48u);
  EXPECT_EQ(reread->GetHeight(), 48u);
  GUID format{};
  ASSERT_EQ(reread->GetRawFormat(&format), Ok);
  EXPECT_TRUE(format == ImageFormatJPEG);
}

TEST_F(GdiplusTest, SavedPngAndBmpKeepEveryPixel) {
  Bitmap bitmap(3, 2);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(bitmap.SetPixel(i % 3, i / 3, Color(ARGB(0x80102030 + i * 0x01010101))), Ok);
  for (const wchar_t* mime : {L"image/png", L"image/bmp"}) {
    SCOPED_TRACE(qw::WideToUtf8(mime));
    const auto path = folder_.WidePath("saved.pic");
    const CLSID encoder = EncoderFor(mime);
    ASSERT_EQ(bitmap.Save(path.c_str(), &encoder), Ok);
    Bitmap reread(path.c_str());
    for (int i = 0; i < 6; ++i) {
      Color color;
      ASSERT_EQ(reread.GetPixel(i % 3, i / 3, &color), Ok);
      EXPECT_EQ(color.GetValue(), ARGB(0x80102030 + i * 0x01010101));
    }
  }
}

TEST_F(GdiplusTest, UnknownEncoderFails) {
  Bitmap bitmap(2, 2);
  const CLSID nothing{};
  const auto path = folder_.WidePath("none.x");
  EXPECT_NE(bitmap.Save(path.c_str(), &nothing), Ok);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "none.x"));
}

TEST_F(GdiplusTest, GifGivesItsFramesDelaysAndSelectedFramePixels) {
  const auto path = qw::Utf8ToWide(images_test::FixturePath("three_frames.gif").string());
  std::unique_ptr<Bitmap> gif(Bitmap::FromFile(path.c_str()));
  ASSERT_EQ(gif->GetLastStatus(), Ok);
  ASSERT_EQ(gif->GetFrameDimensionsCount(), 1u);
  GUID dimension{};
  ASSERT_EQ(gif->GetFrameDimensionsList(&dimension, 1), Ok);
  EXPECT_TRUE(dimension == FrameDimensionTime);
  EXPECT_EQ(gif->GetFrameCount(&dimension), 3u);

  const UINT size = gif->GetPropertyItemSize(PropertyTagFrameDelay);
  ASSERT_EQ(size, sizeof(PropertyItem) + 3 * sizeof(uint32_t));
  std::vector<uint8_t> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  ASSERT_EQ(gif->GetPropertyItem(PropertyTagFrameDelay, size, item), Ok);
  EXPECT_EQ(item->type, PropertyTagTypeLong);
  ASSERT_EQ(item->length, 12u);
  const auto* delays = static_cast<const uint32_t*>(item->value);
  EXPECT_EQ(std::vector<uint32_t>(delays, delays + 3), (std::vector<uint32_t>{10, 20, 30}));

  Color color;
  ASSERT_EQ(gif->SelectActiveFrame(&FrameDimensionTime, 2), Ok);
  ASSERT_EQ(gif->GetPixel(0, 0, &color), Ok);
  EXPECT_EQ(color.GetValue(), kBlue);
  ASSERT_EQ(gif->SelectActiveFrame(&FrameDimensionTime, 1), Ok);
  ASSERT_EQ(gif->GetPixel(1, 1, &color), Ok);
  EXPECT_EQ(color.GetValue(), kGreen);
  EXPECT_EQ(gif->SelectActiveFrame(&FrameDimensionTime, 3), InvalidParameter);
  EXPECT_EQ(gif->GetFrameCount(&FrameDimensionPage), 0u);
}

TEST_F(GdiplusTest, StillPictureHasOnePageAndNoFrameDelay) {
  Bitmap bitmap(2, 2);
  EXPECT_EQ(bitmap.GetFrameCount(&FrameDimensionPage), 1u);
  EXPECT_EQ(bitmap.GetPropertyItemSize(PropertyTagFrameDelay), 0u);
  EXPECT_EQ(bitmap.GetLastStatus(), PropertyNotFound);
}

TEST_F(GdiplusTest, ImageFromAStreamOverAGlobalBlock) {
  const auto png = qw::EncodePng(Checkers(8));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, png.size());
  std::memcpy(GlobalLock(block), png.data(), png.size());
  GlobalUnlock(block);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  std::unique_ptr<Image> image(Image::FromStream(stream));
  stream->Release();
  GlobalFree(block);
  EXPECT_EQ(image->GetLastStatus(), Ok);
  EXPECT_EQ(image->GetWidth(), 8u);
}

// A memory DC over a 32-bit bitmap of one colour.
class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height, uint32_t color) : width_(width) {
    const std::vector<uint32_t> pixels(size_t(width * height), color);
    bitmap_ = qw::CreateBitmapFromArgb(width, height, pixels.data(), 32);
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~MemoryCanvas() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  std::vector<uint32_t> Pixels() const {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(qw::ReadBitmapArgb(bitmap_, &width, &height, &pixels));
    return pixels;
  }
  uint32_t At(int x, int y) const { return Pixels()[size_t(y * width_ + x)]; }

 private:
  int width_;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

std::unique_ptr<Bitmap> Picture(const std::vector<uint32_t>& pixels, int width) {
  auto bitmap = std::make_unique<Bitmap>(width, int(pixels.size()) / width);
  for (size_t i = 0; i < pixels.size(); ++i) bitmap->SetPixel(int(i) % width, int(i) / width, Color(ARGB(pixels[i])));
  return bitmap;
}

TEST_F(GdiplusTest, ColourKeyLeavesTheKeyedPixelsUntouched) {
  MemoryCanvas canvas(4, 4, kGrey);
  auto picture = Picture({kRed, kMagenta, kMagenta, kBlue}, 2);
  Graphics graphics(canvas.dc());
  ImageAttributes attributes;
  attributes.SetColorKey(Color(ARGB(kMagenta)), Color(ARGB(kMagenta)));
  ASSERT_EQ(graphics.DrawImage(picture.get(), Rect(0, 0, 4, 4), 0, 0, 2, 2, UnitPixel, &attributes), Ok);
  EXPECT_EQ(canvas.Pixels(), (std::vector<uint32_t>{kRed, kRed, kGrey, kGrey,    //
                                                    kRed, kRed, kGrey, kGrey,    //
                                                    kGrey, kGrey, kBlue, kBlue,  //
                                                    kGrey, kGrey, kBlue, kBlue}));
}

TEST_F(GdiplusTest, TileWrapRepeatsThePictureWhereTheSourcePassesItsEdge) {
  auto picture = Picture({kRed, kBlue}, 2);
  for (bool tile : {true, false}) {
    SCOPED_TRACE(tile ? "tile" : "no attributes");
    MemoryCanvas canvas(4, 1, kGrey);
    Graphics graphics(canvas.dc());
    ImageAttributes attributes;
    attributes.SetWrapMode(WrapModeTile, Color(0, 0, 0));
    ASSERT_EQ(graphics.DrawImage(picture.get(), Rect(0, 0, 4, 1), 0, 0, 4, 1, UnitPixel, tile ? &attributes : nullptr),
              Ok);
    const std::vector<uint32_t> expected =
        tile ? std::vector<uint32_t>{kRed, kBlue, kRed, kBlue} : std::vector<uint32_t>{kRed, kBlue, kGrey, kGrey};
    EXPECT_EQ(canvas.Pixels(), expected);
  }
}

TEST_F(GdiplusTest, DrawingToAZeroSizedRectangleDrawsNothing) {
  MemoryCanvas canvas(2, 2, kGrey);
  auto picture = Picture({kRed}, 1);
  Graphics graphics(canvas.dc());
  EXPECT_EQ(graphics.DrawImage(picture.get(), 0, 0, 0, 0), Ok);
  EXPECT_EQ(canvas.Pixels(), std::vector<uint32_t>(4, kGrey));
  EXPECT_EQ(graphics.DrawImage(picture.get(), 1, 1), Ok);
  EXPECT_EQ(canvas.At(1, 1), kRed);
  EXPECT_EQ(canvas.At(0, 0), kGrey);
}

TEST_F(GdiplusTest, GraphicsOnABitmapClearsFillsAndBlends) {
  Bitmap bitmap(4, 2);
  std::unique_ptr<Graphics> graphics(Graphics::FromImage(&bitmap));
  ASSERT_EQ(graphics->Clear(Color(ARGB(kGrey))), Ok);
  SolidBrush red{Color(ARGB(kRed))};
  ASSERT_EQ(graphics->FillRectangle(&red, 0, 0, 2, 2), Ok);
  auto halfBlue = Picture({0x800000FF}, 1);
  ASSERT_EQ(graphics->DrawImage(halfBlue.get(), Rect(3, 0, 1, 1)), Ok);
  Color color;
  bitmap.GetPixel(1, 1, &color);
  EXPECT_EQ(color.GetValue(), kRed);
  bitmap.GetPixel(2, 1, &color);
  EXPECT_EQ(color.GetValue(), kGrey);
  bitmap.GetPixel(3, 0, &color);
  EXPECT_EQ(color.GetValue(), 0xFF4040C0u);
}

TEST_F(GdiplusTest, HbitmapRoundTripPutsTransparencyOverTheBackground) {
  auto picture = Picture({kRed, 0}, 2);
  HBITMAP hbitmap = nullptr;
  ASSERT_EQ(picture->GetHBITMAP(Color(ARGB(kGreen)), &hbitmap), Ok);
  std::unique_ptr<Bitmap> back(Bitmap::FromHBITMAP(hbitmap, nullptr));
  DeleteObject(hbitmap);
  Color color;
  back->GetPixel(0, 0, &color);
  EXPECT_EQ(color.GetValue(), kRed);
  back->GetPixel(1, 0, &color);
  EXPECT_EQ(color.GetValue(), kGreen);
}

TEST_F(GdiplusTest, LockedBitsWrittenComeBackOnUnlock) {
  Bitmap bitmap(3, 3);
  const Rect area(1, 1, 2, 2);
  BitmapData data{};
  ASSERT_EQ(bitmap.LockBits(&area, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
  EXPECT_EQ(data.Stride, 8);
  static_cast<uint32_t*>(data.Scan0)[3] = kBlue;
  EXPECT_EQ(bitmap.SetPixel(0, 0, Color(ARGB(kRed))), WrongState);
  ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
  Color color;
  bitmap.GetPixel(2, 2, &color);
  EXPECT_EQ(color.GetValue(), kBlue);
}

}  // namespace
