#include "ImageCompositor.h"

#include <algorithm>
#include <cmath>

namespace qw {
namespace {

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

bool InKeyRange(uint32_t pixel, const DrawOptions& options) {
  for (int shift : {16, 8, 0}) {
    const uint32_t value = Channel(pixel, shift);
    if (value < Channel(options.keyLow, shift) || value > Channel(options.keyHigh, shift)) return false;
  }
  return true;
}

// Index of the picture pixel under a sample, or -1 outside it without tiling.
int SampleIndex(double position, int size, bool tile) {
  const auto index = int64_t(std::floor(position));
  if (tile) return int(((index % size) + size) % size);
  return index >= 0 && index < size ? int(index) : -1;
}

}  // namespace

ArgbImage RenderArea(const ArgbImage& picture, const SourceArea& area, const DestinationWindow& window,
                     const DrawOptions& options) {
  ArgbImage layer = ArgbImage::Filled(window.right - window.left, window.bottom - window.top, 0);
  if (picture.width <= 0 || picture.height <= 0 || window.width <= 0 || window.height <= 0) return layer;
  const double scaleX = area.width / window.width;
  const double scaleY = area.height / window.height;
  for (int y = 0; y < layer.height; ++y) {
    const int sy = SampleIndex(area.y + (window.top + y + 0.5) * scaleY, picture.height, options.tile);
    if (sy < 0) continue;
    for (int x = 0; x < layer.width; ++x) {
      const int sx = SampleIndex(area.x + (window.left + x + 0.5) * scaleX, picture.width, options.tile);
      if (sx < 0) continue;
      const uint32_t pixel = picture.At(sx, sy);
      if (!options.colorKey || !InKeyRange(pixel, options)) layer.At(x, y) = pixel;
    }
  }
  return layer;
}

uint32_t BlendPixel(uint32_t over, uint32_t under) {
  const uint32_t overAlpha = over >> 24;
  if (overAlpha == 0xFF) return over;
  if (overAlpha == 0) return under;
  const uint32_t underWeight = (under >> 24) * (255 - overAlpha) / 255;
  const uint32_t alpha = overAlpha + underWeight;
  uint32_t result = alpha << 24;
  for (int shift : {16, 8, 0}) {
    const uint32_t mixed = (Channel(over, shift) * overAlpha + Channel(under, shift) * underWeight + alpha / 2) / alpha;
    result |= std::min<uint32_t>(mixed, 255) << shift;
  }
  return result;
}

void BlendOver(ArgbImage* target, const ArgbImage& layer, int x, int y) {
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + layer.width, target->width);
  const int bottom = std::min(y + layer.height, target->height);
  for (int ty = top; ty < bottom; ++ty) {
    for (int tx = left; tx < right; ++tx) target->At(tx, ty) = BlendPixel(layer.At(tx - x, ty - y), target->At(tx, ty));
  }
}

}  // namespace qw
