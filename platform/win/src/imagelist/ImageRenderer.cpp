#include "ImageRenderer.h"


namespace qw::imagelist {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = kOpaque;

bool IsMaskedOut(uint32_t maskPixel) { return (maskPixel & 0x00FFFFFFu) != 0; }

ArgbImage Fit(const ArgbImage& image, const RenderOptions& options, uint32_t fill) {
  if (options.style & ILD_SCALE) return image.Scaled(options.width, options.height);
  return image.Crop(0, 0, options.width, options.height, fill);
}

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

uint32_t Mix(uint32_t pixel, uint32_t other, uint32_t otherPercent) {
  uint32_t mixed = pixel & 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    mixed |= ((Channel(pixel, shift) * (100 - otherPercent) + Channel(other, shift) * otherPercent) / 100) << shift;
  }
  return mixed;
}

uint32_t BlendPercent(UINT style) {
  if (style & ILD_BLEND50) return 50;
  if (style & ILD_BLEND25) return 25;
  return 0;
}

uint32_t Blend(uint32_t pixel, const RenderOptions& options) {
  const uint32_t percent = BlendPercent(options.style);
  if (percent == 0) return pixel;
  if (options.blend != CLR_NONE) return Mix(pixel, ArgbFromColorref(options.blend), percent);
  const uint32_t alpha = Channel(pixel, 24) * (100 - percent) / 100;
  return (alpha << 24) | (pixel & 0x00FFFFFFu);
}

uint32_t OverBackground(uint32_t pixel, COLORREF background) {
  if (background == CLR_NONE) return pixel;
  const uint32_t alpha = Channel(pixel, 24);
  return kOpaque | Mix(ArgbFromColorref(background), pixel, alpha * 100 / 255);
}

uint32_t MaskPixel(const ArgbImage* mask, int x, int y) {
  return mask && IsMaskedOut(mask->At(x, y)) ? kWhite : kBlack;
}

uint32_t ImagePixel(const ArgbImage& color, const ArgbImage* mask, int x, int y, const RenderOptions& options) {
  const bool useMask = mask && !(options.style & ILD_IMAGE);
  if (useMask && IsMaskedOut(mask->At(x, y))) return OverBackground(kTransparent, options.background);
  return OverBackground(Blend(color.At(x, y), options), options.background);
}

}  // namespace

ArgbImage RenderImage(const ArgbImage& color, const ArgbImage* mask, const RenderOptions& options) {
  const ArgbImage fittedColor = Fit(color, options, kTransparent);
  const ArgbImage fittedMask = mask ? Fit(*mask, options, kWhite) : ArgbImage();
  const ArgbImage* maskOrNull = mask ? &fittedMask : nullptr;
  ArgbImage drawn(fittedColor.Width(), fittedColor.Height(), kTransparent);
  for (int y = 0; y < drawn.Height(); ++y) {
    for (int x = 0; x < drawn.Width(); ++x) {
      drawn.Set(x, y,
                (options.style & ILD_MASK) ? MaskPixel(maskOrNull, x, y)
                                           : ImagePixel(fittedColor, maskOrNull, x, y, options));
    }
  }
  return drawn;
}

}  // namespace qw::imagelist
