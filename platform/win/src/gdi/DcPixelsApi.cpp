// Straight writes into the pixels under a DC, with its clipping kept.
#include <algorithm>
#include <shared_mutex>
#include <vector>

#include "BackBufferTable.h"
#include "DeviceContext.h"
#include "win/dcpixels.h"

using namespace qw::gdi;

namespace {

// A clip may leave out at most this share of the area written.
constexpr int kMostClippedShare = 16;

struct SavedPixels {
  std::vector<RECT> rects;
  std::vector<uint32_t> pixels;
};

// The pixels of `written` (the area and the slack right of it) outside
// `shown`; refused when the clipping leaves out more than its share of the
// area (the slack is always put back).
bool FindOutside(const RECT& written, const RECT& area, const Region& shown, SavedPixels* saved) {
  saved->rects = Region::Combine(Region::FromRect(written), shown, RGN_DIFF).Rects();
  long long count = 0;
  for (const RECT& rect : saved->rects)
    count += static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
  const long long areaPixels = static_cast<long long>(area.right - area.left) * (area.bottom - area.top);
  const long long slackPixels = static_cast<long long>(written.right - area.right) * (area.bottom - area.top);
  return (count - slackPixels) * kMostClippedShare <= areaPixels;
}

// Saves the pixels FindOutside found, to be put back.
void SaveOutside(const Surface& surface, SavedPixels* saved) {
  size_t count = 0;
  for (const RECT& rect : saved->rects) count += static_cast<size_t>(rect.right - rect.left) * (rect.bottom - rect.top);
  saved->pixels.clear();
  saved->pixels.reserve(count);
  for (const RECT& rect : saved->rects) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      const uint32_t* row = surface.Row(y);
      saved->pixels.insert(saved->pixels.end(), row + rect.left, row + rect.right);
    }
  }
}

bool InsideSurface(const Surface& surface, const RECT& written) {
  const RECT bounds = surface.Bounds();
  return written.left >= bounds.left && written.top >= bounds.top && written.right <= bounds.right &&
         written.bottom <= bounds.bottom;
}

void PutBack(Surface& surface, const SavedPixels& saved) {
  const uint32_t* next = saved.pixels.data();
  for (const RECT& rect : saved.rects) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      std::copy(next, next + (rect.right - rect.left), surface.Row(y) + rect.left);
      next += rect.right - rect.left;
    }
  }
}

}  // namespace

namespace qw {

bool WriteDcPixels(HDC hdc, int width, int height, int slack,
                   const std::function<bool(uint8_t* pixels, ptrdiff_t stride)>& write) {
  const auto dc = LookupDc(hdc);
  if (!dc || width <= 0 || height <= 0 || slack < 0) return false;
  Surface* surface = dc->Target();
  if (surface == nullptr) return false;
  const RECT area = dc->ToSurface(RECT{0, 0, width, height});
  if (area.right - area.left != width || area.bottom - area.top != height) return false;
  const RECT written{area.left, area.top, area.right + slack, area.bottom};
  // Kept from call to call: a video renderer writes every picture with the
  // same slack, and growing the saved pixels anew for each one cost more
  // than copying them.
  thread_local SavedPixels saved;
  const Region shown = Region::Combine(dc->EffectiveClip(), Region::FromRect(area), RGN_AND);
  if (!FindOutside(written, area, shown, &saved)) return false;
  const auto writeInto = [&] {
    return write(reinterpret_cast<uint8_t*>(surface->Row(area.top) + area.left), surface->Stride());
  };
  // A window's visible pixels are its own: writers of different windows of
  // one back buffer need not wait for each other.
  if (saved.rects.empty() && dynamic_cast<BackBuffer*>(surface) != nullptr) {
    std::shared_lock sharedLock(surface->Mutex());
    return InsideSurface(*surface, written) && writeInto();
  }
  SurfaceAccess access(surface);
  if (surface->IsMono() || !InsideSurface(*surface, written)) return false;
  SaveOutside(*surface, &saved);
  const bool wrote = writeInto();
  PutBack(*surface, saved);
  return wrote;
}

}  // namespace qw
