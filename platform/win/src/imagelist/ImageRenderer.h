// One image of a list as it is drawn: sized, masked, blended and laid over
// its background.
#pragma once

#include "ArgbImage.h"
#include "win/imagelist.h"

namespace qw::imagelist {

struct RenderOptions {
  int width = 0;  // the drawn size: the image is stretched to it with ILD_SCALE, else cut to it
  int height = 0;
  UINT style = ILD_NORMAL;
  COLORREF background = CLR_NONE;  // CLR_NONE: masked pixels stay transparent
  COLORREF blend = CLR_NONE;       // CLR_NONE: ILD_BLEND25/50 fade the image into the destination
};

// `mask` is white where the image is transparent; null for a list without masks.
ArgbImage RenderImage(const ArgbImage& color, const ArgbImage* mask, const RenderOptions& options);

}  // namespace qw::imagelist
