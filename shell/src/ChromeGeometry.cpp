/*
 * Computes positions and texts for the window's frame without touching a window: where the tab row
 * starts, where a logo is drawn, and how run time and percentages read.
 */
#include "ChromeGeometry.h"

namespace {

constexpr int kTabGap = 6;
constexpr int kLeftRowStart = 314;

}  // namespace

// The row counts a gap after its last tab, and adding kTabGap takes that one back. With right
// 1000, 3 tabs of 80 and apartFrame 10, row is 258 and the start 738, so the last tab ends at 990.
int TopTabRowStart(int direction, int apartFrame, const CRect& client, int count, int width) {
  const int row = count * (width + kTabGap);
  if (direction == 0) return kLeftRowStart;
  if (direction == 2) return client.right - row - apartFrame + kTabGap;
  return (client.right - row - client.left + kTabGap) / 2;
}

// Shrinks a picture to fit but does not enlarge it, keeping its proportions. A 400x80 picture in a
// 100x40 area would need width 200 at full height, so it is fitted to the width instead: 100x20,
// 10 below the top.
CRect FitLogoRect(const CRect& area, int width, int height, bool right) {
  CRect logo = area;
  const int areaWidth = area.Width();
  const int areaHeight = area.Height();
  // A picture without a size gets the whole area, which also keeps the divisions below from
  // dividing by zero.
  if (width <= 0 || height <= 0) return logo;
  auto fitToWidth = [&] {
    const int scaled = areaWidth * height / width;
    logo.top = area.top + (areaHeight - scaled) / 2;
    logo.bottom = logo.top + scaled;
  };
  auto alignWidth = [&](int drawnWidth) {
    if (right) {
      logo.left = area.right - drawnWidth;
    } else {
      logo.right = area.left + drawnWidth;
    }
  };
  if (areaHeight < height) {
    const int scaledWidth = width * areaHeight / height;
    if (areaWidth < scaledWidth) {
      fitToWidth();
    } else {
      alignWidth(scaledWidth);
    }
    return logo;
  }
  if (areaWidth < width) {
    fitToWidth();
    return logo;
  }
  logo.top = area.top + (areaHeight - height) / 2;
  logo.bottom = logo.top + height;
  alignWidth(width);
  return logo;
}

// The day count appears only from 24 hours on: 90061000 ms gives "1 01:01:01" after the label.
CString FormatRunTime(const CString& label, uint64_t elapsedMs) {
  const uint64_t seconds = elapsedMs / 1000;
  const uint64_t days = seconds / 86400;
  const uint64_t rest = seconds - days * 86400;
  const int hours = static_cast<int>(rest / 3600);
  const int minutes = static_cast<int>(rest % 3600 / 60);
  const int secs = static_cast<int>(rest % 3600 % 60);
  CString text;
  if (days == 0) {
    text.Format(L"%s: %02d:%02d:%02d", label.GetString(), hours, minutes, secs);
  } else {
    text.Format(L"%s: %I64u %02d:%02d:%02d", label.GetString(), days, hours, minutes, secs);
  }
  return text;
}

// A total of zero or less gives 0.00%.
CString FormatRate(const CString& label, int part, int all, bool first) {
  const float rate = all > 0 ? static_cast<float>(part) * 100.0f / static_cast<float>(all) : 0.0f;
  CString text;
  text.Format(first ? L"    %s:%0.2f%%" : L" / %s:%0.2f%%", label.GetString(), static_cast<double>(rate));
  return text;
}
