/*
 * Converts dialog units to pixels. A template's font gives the base units, which then scale each
 * control rectangle. All scaling goes through one rounding helper.
 */
#include "DialogUnits.h"

namespace qw::dialogs {
namespace {

constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kPointsPerInch = 72;

}  // namespace

int ScaleRounded(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  // Half the divisor, signed like the quotient, makes the truncating division round to nearest: 8
  // * 96 / 72 gives (768 + 36) / 72 = 11, and -8 gives -11. The divisor must not be zero.
  const long long half = (product >= 0) == (c >= 0) ? c / 2 : -c / 2;
  return static_cast<int>((product + half) / c);
}

HFONT CreateTemplateFont(const DialogTemplate& dialog) {
  if (dialog.fontFace.empty()) return nullptr;
  HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const int height = -ScaleRounded(dialog.fontPointSize, pixelsPerInch, kPointsPerInch);
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, 0, 0, 0,
                     dialog.fontFace.c_str());
}

SIZE MeasureBaseUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  SIZE letters{};
  GetTextExtentPoint32W(dc, kLetters, 52, &letters);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  DeleteDC(dc);
  // Halving after the + 1 rounds the average up at .5: 338 pixels give (13 + 1) / 2 = 7.
  return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

RECT DialogUnitsToPixels(const DialogUnitRect& rect, SIZE baseUnits) {
  const int left = ScaleRounded(rect.x, baseUnits.cx, 4);
  const int top = ScaleRounded(rect.y, baseUnits.cy, 8);
  return RECT{left, top, left + ScaleRounded(rect.cx, baseUnits.cx, 4), top + ScaleRounded(rect.cy, baseUnits.cy, 8)};
}

}  // namespace qw::dialogs
