/*
 * Tests the picture codecs on data made in memory and on files from disk: PNG, JPEG, GIF, BMP and
 * icons, then the decoder that picks a format by signature. Lossless formats are written and read
 * back pixel for pixel, JPEG is compared within a tolerance, and BMP and icon input is assembled
 * by helpers so that single header fields can be varied. Damaged input must yield an empty result.
 * The last test runs a folder of malformed files through the general and the icon decoder and
 * checks that whatever decodes is consistent in size.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ImageFiles.h"
#include "qw/ImageCodec.h"

namespace {

using images_test::BmpLayout;
using images_test::MakeBmp;

// Red grows with x, green with y, and blue stays at 0x40, so a swapped or shifted row or column
// changes the pixels. The scaling divides by the full size and thus stops short of 255: at width
// 64 the last column has 63 * 255 / 64 = 251.
qw::ArgbImage Gradient(int width, int height, bool withAlpha) {
  qw::ArgbImage image = qw::ArgbImage::Filled(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The alpha pattern wraps at 256, so neighbours differ widely: in row 0, x = 6 gives 222 and
      // x = 7 gives 259 & 0xFF = 3.
      const uint32_t alpha = withAlpha ? uint32_t((x * 37 + y * 11) & 0xFF) : 0xFF;
      image.At(x, y) = alpha << 24 | uint32_t(x * 255 / width) << 16 | uint32_t(y * 255 / height) << 8 | 0x40;
    }
  }
  return image;
}

// Returns the largest difference in a colour channel. The shifts are 0, 8 and 16, so alpha is left
// out and callers have to check it themselves.
int ChannelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

TEST(PngCodecTest, WrittenPictureReadsBackPixelForPixel) {
  const qw::ArgbImage image = Gradient(37, 21, true);
  const auto decoded = qw::DecodePng(qw::EncodePng(image));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 37);
  EXPECT_EQ(decoded->height, 21);
  // The pixel at (0, 0) has alpha 0 but blue 0x40, so this also requires that colour survives
  // under full transparency.
  EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST(JpegCodecTest, WrittenPictureKeepsItsSizeAndRoughlyItsColours) {
  const qw::ArgbImage image = Gradient(64, 48, false);
  const auto decoded = qw::DecodeJpeg(qw::EncodeJpeg(image, 90));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, 64);
  ASSERT_EQ(decoded->height, 48);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // JPEG is lossy, so a channel may be off by up to 12; the assertion stops at the first pixel
    // beyond that instead of reporting thousands.
    ASSERT_LE(ChannelDistance(decoded->pixels[i], image.pixels[i]), 12) << "pixel " << i;
    ASSERT_EQ(decoded->pixels[i] >> 24, 0xFFu);
  }
}

TEST(JpegCodecTest, LowQualityGivesTheSmallerFile) {
  const qw::ArgbImage image = Gradient(64, 48, false);
  EXPECT_LT(qw::EncodeJpeg(image, 10).size(), qw::EncodeJpeg(image, 90).size());
}

TEST(JpegCodecTest, TruncatedFileFails) {
  const auto bytes = qw::EncodeJpeg(Gradient(64, 48, false), 90);
  // Half a file still has a valid start, so the decoder must notice the missing data and not
  // return a partly filled picture.
  EXPECT_FALSE(qw::DecodeJpeg(std::span(bytes).first(bytes.size() / 2)));
}

// These are ARGB values with red above blue, the reverse of COLORREF order.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kClear = 0;

TEST(GifCodecTest, FramesAreComposedWithTheirDelaysTransparencyAndDisposal) {
  const auto decoded = qw::DecodeGif(images_test::ReadFile(images_test::FixturePath("three_frames.gif")));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->frames.size(), 3u);
  EXPECT_EQ(decoded->delays, (std::vector<uint32_t>{10, 20, 30}));
  const auto& first = decoded->frames[0];
  EXPECT_EQ(first.width, 4);
  EXPECT_EQ(first.pixels, std::vector<uint32_t>(16, kRed));
  // A 2x2 patch at (1, 1) whose last pixel is transparent.
  const auto& second = decoded->frames[1];
  EXPECT_EQ(second.At(1, 1), kGreen);
  // This is the patch's transparent pixel, so the red of the first frame has to show through.
  EXPECT_EQ(second.At(2, 2), kRed);
  EXPECT_EQ(second.At(0, 0), kRed);
  // The patch was disposed to the background before the third frame.
  const auto& third = decoded->frames[2];
  EXPECT_EQ(third.At(0, 0), kBlue);
  // Disposal clears the patch area to transparent; it does not bring back the red from the first
  // frame.
  EXPECT_EQ(third.At(1, 1), kClear);
  EXPECT_EQ(third.At(2, 2), kClear);
  EXPECT_EQ(third.At(3, 3), kRed);
}

// One frame, one pixel high, whose first pixel is red, on a logical screen of the given size.
std::vector<uint8_t> TinyGif(uint16_t screenWidth, uint16_t screenHeight, uint16_t frameWidth = 1) {
  // Sizes are written low byte first, so 20000, or 0x4E20, becomes 0x20, 0x4E. Only the sizes
  // vary; the palette and the pixel data stay the same.
  return {'G', 'I', 'F', '8', '9', 'a', uint8_t(screenWidth), uint8_t(screenWidth >> 8), uint8_t(screenHeight),
          uint8_t(screenHeight >> 8), 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0x2C, 0, 0, 0, 0, uint8_t(frameWidth),
          uint8_t(frameWidth >> 8), 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
}

TEST(GifCodecTest, CanvasIsBoundedByTheFramesPresent) {
  const auto decoded = qw::DecodeGif(TinyGif(65535, 512));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->frames.size(), 1u);
  // The screen claims 65535 x 512, but the one frame covers a single pixel, and the result takes
  // its size from the frame. A tiny file therefore cannot demand a huge canvas.
  EXPECT_EQ(decoded->frames[0].width, 1);
  EXPECT_EQ(decoded->frames[0].height, 1);
  EXPECT_EQ(decoded->frames[0].pixels[0], kRed);
  // A frame wider than any picture the decoders accept.
  EXPECT_FALSE(qw::DecodeGif(TinyGif(20000, 1, 20000)));
}

// The values are pixels as the file stores them, either palette indexes or packed colours, and the
// expected ones are the decoded ARGB pixels, top row first.
struct BmpCase {
  const char* name;
  BmpLayout layout;
  std::vector<uint32_t> values;
  std::vector<uint32_t> expected;
};

// Narrow channels are widened to the full 8 bits: in 5-6-5, 0x8410 holds red 16, green 32 and blue
// 16, which become 0x84, 0x82 and 0x84. In 32-bit data without masks, a zero alpha byte counts as
// transparent only if some other pixel has alpha; if all are zero, the picture is opaque. The
// bit-field case puts red in the low byte, so 0x563412 reads as 0x123456.
std::vector<BmpCase> BmpCases() {
  // 3 x 2: odd widths make every depth pad its rows.
  return {
      {"1-bit", {3, 2, 1, false, {}, {0xFF0000, 0x0000FF}}, {0, 1, 0, 1, 1, 0},
       {kRed, kBlue, kRed, kBlue, kBlue, kRed}},
      {"4-bit, index past the palette is black", {3, 2, 4, false, {}, {0x00FF00, 0xFF0000, 0x0000FF}},
       {2, 1, 0, 0, 1, 9}, {kBlue, kRed, kGreen, kGreen, kRed, 0xFF000000}},
      {"8-bit", {3, 2, 8, false, {}, std::vector<uint32_t>(200, 0x102030)}, {0, 50, 199, 7, 8, 9},
       std::vector<uint32_t>(6, 0xFF102030)},
      {"24-bit", {3, 2, 24, false, {}, {}}, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF, 0},
       {kRed, kGreen, kBlue, 0xFF123456, 0xFFABCDEF, 0xFF000000}},
      {"32-bit with alpha", {3, 2, 32, false, {}, {}}, {0x80FF0000, 0x00000000, 0xFF0000FF, 0x10101010, 0, 0},
       {0x80FF0000, 0, kBlue, 0x10101010, 0, 0}},
      {"32-bit with an empty alpha byte is opaque", {3, 2, 32, false, {}, {}}, {0xFF0000, 0x00FF00, 0, 1, 2, 3},
       {kRed, kGreen, 0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003}},
      {"32-bit bit fields", {3, 2, 32, false, {0x000000FF, 0x0000FF00, 0x00FF0000}, {}},
       {0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 0x563412}, {kRed, kGreen, kBlue, 0xFF000000, 0xFF000000, 0xFF123456}},
      {"16-bit 5-6-5 bit fields", {3, 2, 16, false, {0xF800, 0x07E0, 0x001F}, {}},
       {0xF800, 0x07E0, 0x001F, 0xFFFF, 0, 0x8410}, {kRed, kGreen, kBlue, 0xFFFFFFFF, 0xFF000000, 0xFF848284}},
      {"16-bit 5-5-5", {3, 2, 16, false, {}, {}}, {0x7C00, 0x03E0, 0x001F, 0, 0, 0}, {kRed, kGreen, kBlue, 0xFF000000, 0xFF000000, 0xFF000000}},
  };
}

TEST(BmpCodecTest, EveryDepthReadsBottomUpAndTopDown) {
  // The case is taken by value because the loop below changes its row order.
  for (BmpCase c : BmpCases()) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (topDown ? " top-down" : " bottom-up"));
      c.layout.topDown = topDown;
      int depth = 0;
      const auto image = qw::DecodeBmp(MakeBmp(c.layout, c.values), &depth);
      ASSERT_TRUE(image);
      EXPECT_EQ(depth, c.layout.bitsPerPixel);
      EXPECT_EQ(image->width, 3);
      EXPECT_EQ(image->height, 2);
      // The same expected pixels serve both row orders, so a decoder that ignored the order would
      // return the two rows swapped and fail.
      EXPECT_EQ(image->pixels, c.expected);
    }
  }
}

TEST(BmpCodecTest, EveryTruncationFailsCleanly) {
  for (const BmpCase& c : BmpCases()) {
    const auto bytes = MakeBmp(c.layout, c.values);
    // The lengths run from zero to one byte short of the whole file, so cuts inside the headers,
    // the palette and the pixels are all covered.
    for (size_t size = 0; size < bytes.size(); ++size) {
      ASSERT_FALSE(qw::DecodeBmp(std::span(bytes).first(size))) << c.name << " cut at " << size;
    }
  }
}

TEST(BmpCodecTest, WrittenPictureReadsBackWithAndWithoutAlpha) {
  for (bool withAlpha : {false, true}) {
    const qw::ArgbImage image = Gradient(5, 3, withAlpha);
    int depth = 0;
    const auto decoded = qw::DecodeBmp(qw::EncodeBmp(image), &depth);
    ASSERT_TRUE(decoded);
    // The encoder picks the depth from the pixels: a fully opaque picture is written at 24 bits,
    // and one with varying alpha needs 32 to keep it.
    EXPECT_EQ(depth, withAlpha ? 32 : 24);
    EXPECT_EQ(decoded->pixels, image.pixels);
  }
}

TEST(BmpCodecTest, HeaderFieldsOutOfRangeFail) {
  const BmpLayout layout{3, 2, 24, false, {}, {}};
  const auto good = MakeBmp(layout, std::vector<uint32_t>(6, 0));
  struct Patch {
    const char* name;
    size_t offset;
    uint32_t value;
  };
  // Four bytes are overwritten at a time, so a patch on a 16-bit field also hits the field after
  // it. That is why the planes patch, 2 | 24 << 16, writes the depth of 24 again: only the plane
  // count is then wrong. The negative width 0xFFFFFFFD is -3 as a signed value.
  const Patch patches[] = {{"pixel offset past the end", 10, 0x7FFFFFFF}, {"header size", 14, 39},
                           {"zero width", 18, 0},        {"negative width", 18, 0xFFFFFFFD},
                           {"huge height", 22, 0x7FFFFFFF}, {"two planes", 26, 2 | 24 << 16},
                           {"depth 7", 28, 7},            {"run-length compression", 30, 1},
                           {"bit fields at 24 bits", 30, 3}};
  for (const Patch& p : patches) {
    auto bytes = good;
    // The value goes in low byte first, and the bound keeps the write inside the file.
    for (int i = 0; i < 4 && p.offset + size_t(i) < bytes.size(); ++i) bytes[p.offset + size_t(i)] = uint8_t(p.value >> (8 * i));
    EXPECT_FALSE(qw::DecodeBmp(bytes)) << p.name;
  }
}

TEST(BmpCodecTest, PaletteLargerThanTheDepthAllowsFails) {
  // One bit per pixel can address two colours, and this palette has three.
  BmpLayout layout{3, 2, 1, false, {}, {0, 0xFFFFFF, 0x123456}};
  EXPECT_FALSE(qw::DecodeBmp(MakeBmp(layout, std::vector<uint32_t>(6, 0))));
}

class IconCodecTest : public ::testing::Test {
 protected:
  // The alpha byte is cleared and only the first pixel is marked transparent, so transparency can
  // come from the mask alone.
  static images_test::IconEntryBytes DibEntry(int side, uint32_t color) {
    std::vector<uint32_t> argb(size_t(side * side), color & 0x00FFFFFF);
    std::vector<bool> transparent(argb.size(), false);
    transparent[0] = true;
    return {side, side, 32, 0, 0, images_test::MakeIconDib(side, side, argb, transparent)};
  }
  // Unlike the DIB entry, this one keeps the alpha of the given colour and has no separate mask.
  static images_test::IconEntryBytes PngEntry(int side, uint32_t color) {
    return {side, side, 32, 0, 0, qw::EncodePng(qw::ArgbImage::Filled(side, side, color))};
  }
};

TEST_F(IconCodecTest, PicksTheEntryClosestToTheWantedSize) {
  const auto file = images_test::MakeIconFile(false, {DibEntry(16, kRed), PngEntry(32, kGreen), DibEntry(48, kBlue)});
  struct Want {
    int side;
    int expectedSide;
    uint32_t expectedColor;
  };
  // A size of 24 lies halfway between 16 and 32, and the larger entry wins the tie. A size of 64
  // exceeds all entries and gets the largest, 48, and so does 0, which names no particular size.
  for (const Want w : {Want{16, 16, kRed}, Want{32, 32, kGreen}, Want{24, 32, kGreen}, Want{64, 48, kBlue},
                       Want{0, 48, kBlue}}) {
    SCOPED_TRACE(w.side);
    const auto icon = qw::DecodeIcon(file, w.side, w.side);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->isCursor);
    EXPECT_EQ(icon->image.width, w.expectedSide);
    // The sample is taken at (1, 1) because the first pixel of a DIB entry is transparent.
    EXPECT_EQ(icon->image.At(1, 1), w.expectedColor);
  }
}

TEST_F(IconCodecTest, AndMaskMakesPixelsTransparentWhenColoursCarryNoAlpha) {
  const auto icon = qw::DecodeIcon(images_test::MakeIconFile(false, {DibEntry(16, kRed)}), 16, 16);
  ASSERT_TRUE(icon);
  // The masked pixel must come back as zero, with its red removed as well as its alpha.
  EXPECT_EQ(icon->image.At(0, 0), 0u);
  EXPECT_EQ(icon->image.At(1, 0), kRed);
}

TEST_F(IconCodecTest, CursorCarriesItsHotspot) {
  auto entry = DibEntry(32, kBlue);
  entry.hotX = 5;
  entry.hotY = 9;
  const auto cursor = qw::DecodeIcon(images_test::MakeIconFile(true, {entry}), 32, 32);
  ASSERT_TRUE(cursor);
  EXPECT_TRUE(cursor->isCursor);
  EXPECT_EQ(cursor->hotX, 5);
  EXPECT_EQ(cursor->hotY, 9);
}

TEST_F(IconCodecTest, EntryPointingPastTheEndIsSkipped) {
  auto file = images_test::MakeIconFile(false, {DibEntry(16, kRed), DibEntry(32, kBlue)});
  // The directory has a 6-byte header and 16-byte entries, and the offset field is 12 bytes into
  // an entry, so this is byte 34, the low byte of the second entry's offset.
  file[6 + 16 + 12] = 0xF0;  // the 32-pixel entry's offset
  const auto icon = qw::DecodeIcon(file, 32, 32);
  ASSERT_TRUE(icon);
  // Size 32 was asked for, but its entry is unusable, so the 16-pixel one is returned instead of a
  // failure.
  EXPECT_EQ(icon->image.width, 16);
}

TEST(ImageDecoderTest, FormatIsRecognisedBySignature) {
  const qw::ArgbImage image = Gradient(4, 4, false);
  EXPECT_EQ(qw::DecodeImage(qw::EncodePng(image))->format, qw::ImageFormat::Png);
  EXPECT_EQ(qw::DecodeImage(qw::EncodeJpeg(image, 50))->format, qw::ImageFormat::Jpeg);
  EXPECT_EQ(qw::DecodeImage(qw::EncodeBmp(image))->format, qw::ImageFormat::Bmp);
  EXPECT_FALSE(qw::DecodeImage(std::vector<uint8_t>{'n', 'o', 'p', 'e'}));
}

// Tells whether a picture has sides within the limits and exactly one pixel value for each
// position. The sides are widened to size_t before multiplying, so the product is not computed in
// int.
bool IsWhole(const qw::ArgbImage& image) {
  return image.width > 0 && image.height > 0 && image.width <= qw::kMaxImageSide &&
         image.height <= qw::kMaxImageSide &&
         image.pixels.size() == size_t(image.width) * size_t(image.height);
}

// The corpus holds the hand-made malformed files and what the fuzzer kept beside them,
// some of which are valid pictures: each one fails, or decodes to whole frames.
TEST(ImageDecoderTest, EveryCorpusFileFailsCleanlyOrDecodesWhole) {
  // Counting the failures keeps the test from passing on an empty folder or with a decoder that
  // accepts everything; at least six files must be refused.
  size_t failed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(images_test::CorpusFolder())) {
    SCOPED_TRACE(entry.path().filename().string());
    const auto bytes = images_test::ReadFile(entry.path());
    if (const auto image = qw::DecodeImage(bytes)) {
      ASSERT_FALSE(image->frames.empty());
      for (const auto& frame : image->frames) EXPECT_TRUE(IsWhole(frame));
    } else {
      ++failed;
    }
    // The icon decoder gets the same bytes whether or not the general decoder accepted them, so it
    // also sees data that is not an icon at all.
    if (const auto icon = qw::DecodeIcon(bytes, 32, 32)) {
      EXPECT_TRUE(IsWhole(icon->image));
    }
  }
  EXPECT_GT(failed, 5u);
}

}  // namespace
