/*
 * Draws image-list entries onto small canvases of a known colour and reads single pixels back to
 * check masking, backgrounds, blending, scaling and clipping. Most tests share a fixture whose
 * image is half masked white and half red, so one pixel from each half tells whether the mask and
 * the colours were handled correctly. The canvas is blue, a colour the image lacks, so a blue
 * result means that the destination showed through. Two parameterised suites run the same drawing
 * over tables of backgrounds and blend styles, and the last tests build their own lists.
 */
#include <gtest/gtest.h>

#include "Canvas.h"

namespace {

// A 4 x 4 list holding one image: two white columns, then two red ones,
// added with white as the mask colour.
class MaskedImage : public ::testing::Test {
 protected:
  void SetUp() override {
    list_ = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
    // The row is white, white, red, red, so x = 0 and 1 are masked and x = 2 and 3 are drawn.
    const HBITMAP bitmap = ColumnsBitmap(Join(Repeat(kWhite, 2), Repeat(kRed, 2)), 4);
    ASSERT_EQ(ImageList_AddMasked(list_, bitmap, kWhite), 0);
    // The list keeps its own copy of the pixels, so the source bitmap can go before anything is
    // drawn.
    DeleteObject(bitmap);
  }
  void TearDown() override { ImageList_Destroy(list_); }

  HIMAGELIST list_ = nullptr;
};

// The list's own background, the background passed to the call and the draw style together decide
// what the masked half shows; the red half must not change.
struct BackgroundCase {
  COLORREF listBackground;
  COLORREF rgbBk;
  UINT style;
  COLORREF expectedWhereWhite;
};

class MaskedBackground : public MaskedImage, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(MaskedBackground, MaskedPixelsShowTheBackgroundTheCallAsksFor) {
  const BackgroundCase& c = GetParam();
  ImageList_SetBkColor(list_, c.listBackground);
  Canvas canvas(4, 4, kBlue);
  ASSERT_TRUE(ImageList_DrawEx(list_, 0, canvas.dc(), 0, 0, 0, 0, c.rgbBk, CLR_DEFAULT, c.style));
  EXPECT_EQ(canvas.At(0, 0), c.expectedWhereWhite);
  EXPECT_EQ(canvas.At(1, 3), c.expectedWhereWhite);
  EXPECT_EQ(canvas.At(2, 0), kRed);
  EXPECT_EQ(canvas.At(3, 3), kRed);
}

// CLR_DEFAULT in the call defers to the list's background, so a green list gives green.
// ILD_TRANSPARENT or CLR_NONE in the call overrides that and leaves the blue canvas, while an
// explicit colour such as black wins over a list that has none. A list background of CLR_DEFAULT
// is expected to act like no background.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskedBackground,
    ::testing::Values(BackgroundCase{CLR_NONE, CLR_DEFAULT, ILD_NORMAL, kBlue},
                      BackgroundCase{kGreen, CLR_DEFAULT, ILD_NORMAL, kGreen},
                      BackgroundCase{kGreen, CLR_DEFAULT, ILD_TRANSPARENT, kBlue},
                      BackgroundCase{kGreen, CLR_NONE, ILD_NORMAL, kBlue},
                      BackgroundCase{CLR_NONE, kBlack, ILD_NORMAL, kBlack},
                      BackgroundCase{CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL, kBlue}));

// Drawn at (3, 2), the image covers x 3 to 6 and y 2 to 5. Its masked columns land on x 3 and 4
// and its red ones on x 5 and 6, so (7, 2) and (5, 6) lie just outside.
TEST_F(MaskedImage, DrawPlacesTheImageAtThePoint) {
  Canvas canvas(8, 8, kBlue);
  ASSERT_TRUE(ImageList_Draw(list_, 0, canvas.dc(), 3, 2, ILD_NORMAL));
  EXPECT_EQ(canvas.At(5, 2), kRed);
  EXPECT_EQ(canvas.At(6, 5), kRed);
  EXPECT_EQ(canvas.At(3, 2), kBlue);
  EXPECT_EQ(canvas.At(7, 2), kBlue);
  EXPECT_EQ(canvas.At(5, 6), kBlue);
}

TEST_F(MaskedImage, MaskStyleDrawsTheMaskAndImageStyleIgnoresIt) {
  Canvas mask(4, 4, kBlue);
  ASSERT_TRUE(ImageList_Draw(list_, 0, mask.dc(), 0, 0, ILD_MASK));
  // In the mask, white marks transparent pixels and black marks opaque ones.
  EXPECT_EQ(mask.At(0, 0), kWhite);
  EXPECT_EQ(mask.At(3, 0), kBlack);

  Canvas image(4, 4, kBlue);
  ASSERT_TRUE(ImageList_Draw(list_, 0, image.dc(), 0, 0, ILD_IMAGE));
  EXPECT_EQ(image.At(0, 0), kBlack) << "masked pixels are kept black";
  EXPECT_EQ(image.At(3, 0), kRed);
}

struct BlendCase {
  UINT style;
  COLORREF rgbFg;
  COLORREF expectedRed;  // what a red pixel becomes over the blue canvas
};

class Blending : public MaskedImage, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, BlendStylesTintTheImageButNotItsMaskedPixels) {
  const BlendCase& c = GetParam();
  Canvas canvas(4, 4, kBlue);
  // CLR_NONE as background keeps the masked half out of the blend, so it must still read blue
  // afterwards.
  ASSERT_TRUE(ImageList_DrawEx(list_, 0, canvas.dc(), 0, 0, 0, 0, CLR_NONE, c.rgbFg, c.style));
  EXPECT_EQ(canvas.At(3, 3), c.expectedRed);
  EXPECT_EQ(canvas.At(0, 0), kBlue);
}

// With a green blend colour, 50 percent gives 255 / 2 = 127 in both red and green. At 25 percent,
// red keeps three quarters, 765 / 4 = 191, and green gets 255 / 4 = 63. Fractions are cut off, not
// rounded.
INSTANTIATE_TEST_SUITE_P(Cases, Blending,
                         ::testing::Values(BlendCase{ILD_NORMAL, kGreen, kRed},
                                           BlendCase{ILD_BLEND50, kGreen, RGB(127, 127, 0)},
                                           BlendCase{ILD_BLEND25, kGreen, RGB(191, 63, 0)},
                                           BlendCase{ILD_SELECTED, kBlack, RGB(127, 0, 0)}));

TEST_F(MaskedImage, BlendWithoutAColourFadesIntoTheDestination) {
  Canvas canvas(4, 4, kBlue);
  ASSERT_TRUE(ImageList_DrawEx(list_, 0, canvas.dc(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_BLEND50));
  const COLORREF mixed = canvas.At(3, 3);
  // Red over blue at one half is about 128 in each channel; the tolerance of 2 allows for
  // different rounding.
  EXPECT_NEAR(GetRValue(mixed), 128, 2);
  EXPECT_EQ(GetGValue(mixed), 0);
  EXPECT_NEAR(GetBValue(mixed), 128, 2);
}

// ImageList_Draw takes no blend colour, so the system highlight is used. It depends on the user's
// theme, so the expected values are computed from it instead of being fixed.
TEST_F(MaskedImage, DrawWithTheDefaultBlendColourUsesTheHighlight) {
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  Canvas canvas(4, 4, kBlue);
  ASSERT_TRUE(ImageList_Draw(list_, 0, canvas.dc(), 0, 0, ILD_SELECTED));
  const COLORREF tinted = canvas.At(3, 3);
  EXPECT_EQ(GetRValue(tinted), (255 + GetRValue(highlight)) / 2);
  EXPECT_EQ(GetGValue(tinted), GetGValue(highlight) / 2);
  EXPECT_EQ(GetBValue(tinted), GetBValue(highlight) / 2);
}

TEST_F(MaskedImage, ScaleStretchesToTheGivenSizeElseTheSizeCutsTheImage) {
  Canvas scaled(8, 8, kBlue);
  ASSERT_TRUE(ImageList_DrawEx(list_, 0, scaled.dc(), 0, 0, 8, 8, CLR_NONE, CLR_DEFAULT, ILD_SCALE));
  // Doubling 4 pixels to 8 turns source columns 0 and 1 into x 0 to 3, so red starts exactly at x
  // = 4.
  EXPECT_EQ(scaled.At(3, 7), kBlue);
  EXPECT_EQ(scaled.At(4, 0), kRed);
  EXPECT_EQ(scaled.At(7, 7), kRed);

  Canvas cut(8, 8, kBlue);
  // Without ILD_SCALE the size only limits the drawn area: 3 keeps the first three columns, and 8
  // exceeds the four rows there are.
  ASSERT_TRUE(ImageList_DrawEx(list_, 0, cut.dc(), 0, 0, 3, 8, CLR_NONE, CLR_DEFAULT, ILD_NORMAL));
  EXPECT_EQ(cut.At(2, 3), kRed);
  EXPECT_EQ(cut.At(3, 3), kBlue) << "the fourth column is cut off";
  EXPECT_EQ(cut.At(2, 4), kBlue) << "a larger height does not stretch";
}

TEST(ImageListDraw, ListWithoutMaskDrawsEveryPixel) {
  const HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24, 1, 1);
  const HBITMAP bitmap = ColumnsBitmap({kWhite, kRed}, 2);
  // The list was created without ILC_MASK, so the mask colour has nowhere to be recorded and white
  // stays an ordinary pixel.
  ASSERT_EQ(ImageList_AddMasked(list, bitmap, kWhite), 0);
  Canvas canvas(2, 2, kBlue);
  ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(canvas.At(0, 0), kWhite);
  EXPECT_EQ(canvas.At(1, 1), kRed);
  DeleteObject(bitmap);
  ImageList_Destroy(list);
}

TEST(ImageListDraw, MaskBitmapMarksTransparentPixelsWhite) {
  const HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 1, 1);
  const HBITMAP image = ColumnsBitmap({kRed, kGreen}, 2);
  const HBITMAP mask = ColumnsBitmap({kBlack, kWhite}, 2);
  ASSERT_EQ(ImageList_Add(list, image, mask), 0);
  Canvas canvas(2, 2, kBlue);
  ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(canvas.At(0, 0), kRed);
  EXPECT_EQ(canvas.At(1, 0), kBlue);
  DeleteObject(image);
  DeleteObject(mask);
  ImageList_Destroy(list);
}

TEST(ImageListDraw, IconsKeepTheirTransparencyAndComeBackAsIcons) {
  const uint32_t clear = 0, red = Canvas::Argb(kRed);
  // Rows run top to bottom, so the clear pixels lie on one diagonal and the red ones on the other.
  const uint32_t pixels[4] = {clear, red, red, clear};
  const HICON icon = qw::CreateIconFromArgb(2, 2, pixels, false, 0, 0);
  const HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_EQ(ImageList_AddIcon(list, icon), 0);

  Canvas canvas(2, 2, kBlue);
  ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), kBlue);
  EXPECT_EQ(canvas.At(1, 0), kRed);

  const HICON back = ImageList_GetIcon(list, 0, ILD_NORMAL);
  qw::IconPixels read;
  ASSERT_TRUE(qw::ReadIconArgb(back, &read));
  // The round trip must give back the exact ARGB values, with the clear pixels still zero.
  EXPECT_EQ(read.argb, std::vector<uint32_t>(pixels, pixels + 4));
  DestroyIcon(back);
  DestroyIcon(icon);
  ImageList_Destroy(list);
}

}  // namespace
