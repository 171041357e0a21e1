// Resampling and blending of straight-alpha pictures for the GDI+ drawing calls.
#pragma once

#include "qw/ImageCodec.h"

namespace qw {

struct SourceArea {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct DestinationWindow {
  int width = 0;   // of the whole destination rectangle
  int height = 0;
  int left = 0;    // the part to render, relative to the rectangle
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct DrawOptions {
  bool tile = false;
  bool colorKey = false;
  uint32_t keyLow = 0;
  uint32_t keyHigh = 0;
};

// The source area stretched over the destination rectangle, nearest pixel,
// only the window's part. Samples outside the picture repeat it when tiling
// and stay transparent otherwise; keyed colours are transparent.
ArgbImage RenderArea(const ArgbImage& picture, const SourceArea& area, const DestinationWindow& window,
                     const DrawOptions& options);

// Puts the layer over the target at (x, y), clipped to the target.
void BlendOver(ArgbImage* target, const ArgbImage& layer, int x, int y);

// The pixel over an opaque or translucent background.
uint32_t BlendPixel(uint32_t over, uint32_t under);

}  // namespace qw
