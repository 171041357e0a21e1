// Block transfers: source pixels sampled onto the destination rectangle
// (nearest, or smooth for HALFTONE), converted between colour and monochrome,
// then combined with pattern and destination by a raster operation.
#pragma once

#include <optional>
#include <vector>

#include "DeviceContext.h"

namespace qw::gdi {

struct BlitSource {
  Surface* surface = nullptr;
  RECT rect{};  // surface coordinates; a negative extent mirrors
  COLORREF bkColor = RGB(255, 255, 255);
};

enum class BlitKind { Raster, Transparent, Alpha };

struct BlitParams {
  BlitKind kind = BlitKind::Raster;
  DWORD rop = SRCCOPY;
  COLORREF transparent = 0;
  BLENDFUNCTION blend{};
};

class Blitter {
 public:
  explicit Blitter(DeviceContext& dst) : dst_(dst) {}
  // `dstLogical` in the destination's logical coordinates (a negative extent mirrors).
  bool Run(const RECT& dstLogical, const std::optional<BlitSource>& source, const BlitParams& params);

  static bool UsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
  static bool UsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }
  static uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);

 private:
  // Source pixels for a w x h destination; nullopt outside the source.
  std::vector<std::optional<uint32_t>> Sample(const BlitSource& source, int width, int height, bool flipX,
                                              bool flipY) const;
  std::vector<std::optional<uint32_t>> SampleSmooth(const BlitSource& source, int width, int height, bool flipX,
                                                    bool flipY) const;
  bool CopyUnscaled(const RECT& dst, const Region& clip, const std::optional<BlitSource>& source,
                    const BlitParams& params, bool flipped) const;
  uint32_t Convert(uint32_t pixel, const BlitSource& source) const;
  uint32_t Combine(const BlitParams& params, std::optional<uint32_t> pattern, uint32_t s, uint32_t d) const;

  DeviceContext& dst_;
};

}  // namespace qw::gdi
