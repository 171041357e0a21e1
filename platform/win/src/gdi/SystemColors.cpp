// The classic Windows colour scheme, its brushes, and the font parameters.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "Brush.h"
#include "Font.h"
#include "qw/SystemParameters.h"

using namespace qw::gdi;

namespace {

// COLOR_MENUBAR is 30, so the tables below hold 31 entries.
constexpr int kColorCount = COLOR_MENUBAR + 1;

// The position in the array is the COLOR_ index: entry 5, COLOR_WINDOW, is white and entry 15,
// COLOR_BTNFACE, is 212, 208, 200.
constexpr std::array<COLORREF, kColorCount> kClassicColors = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(212, 208, 200)};

// Null until SetSystemParametersExtension stores a function; atomic because a store and a load may
// come from different threads.
std::atomic<qw::SystemParametersFn> g_extension{nullptr};

struct BrushTable {
  std::array<HBRUSH, kColorCount> brushes{};
  BrushTable() {
    for (int i = 0; i < kColorCount; ++i) {
      auto brush = Brush::Solid(kClassicColors[i]);
      // Callers share these brushes, so each is marked as stock before its handle exists.
      brush->MarkStock();
      brushes[i] = static_cast<HBRUSH>(RegisterObject(brush));
    }
  }
};

LOGFONTW MessageFont() {
  LOGFONTW font = DefaultGuiLogFont();
  return font;
}

// Callers built for older systems pass a structure without iPaddedBorderWidth.
void FillNonClientMetrics(NONCLIENTMETRICSW* out) {
  // The structure is built in full locally and cut to the caller's size at the copy, so nothing is
  // written past the end of a shorter one.
  const UINT size = std::min<UINT>(out->cbSize, sizeof(NONCLIENTMETRICSW));
  NONCLIENTMETRICSW full{};
  NONCLIENTMETRICSW* metrics = &full;
  // The copy covers cbSize too, so the caller's value has to be carried over.
  metrics->cbSize = out->cbSize;
  metrics->iBorderWidth = 1;
  metrics->iScrollWidth = 17;
  metrics->iScrollHeight = 17;
  metrics->iCaptionWidth = 18;
  metrics->iCaptionHeight = 18;
  metrics->lfCaptionFont = MessageFont();
  metrics->lfCaptionFont.lfWeight = FW_BOLD;
  metrics->iSmCaptionWidth = 12;
  metrics->iSmCaptionHeight = 15;
  metrics->lfSmCaptionFont = MessageFont();
  metrics->iMenuWidth = 18;
  metrics->iMenuHeight = 19;
  metrics->lfMenuFont = MessageFont();
  metrics->lfStatusFont = MessageFont();
  metrics->lfMessageFont = MessageFont();
  std::memcpy(out, &full, size);
}

}  // namespace

namespace qw {

void SetSystemParametersExtension(SystemParametersFn extension) { g_extension.store(extension); }

}  // namespace qw

WIN_EXTERN_C_BEGIN

DWORD WINAPI GetSysColor(int nIndex) {
  return nIndex >= 0 && nIndex < kColorCount ? kClassicColors[nIndex] : 0;
}

HBRUSH WINAPI GetSysColorBrush(int nIndex) {
  // Built on the first call, which C++ makes thread-safe, and never freed, so the handles stay
  // usable until the process ends.
  static BrushTable* table = new BrushTable;
  return nIndex >= 0 && nIndex < kColorCount ? table->brushes[nIndex] : nullptr;
}

BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) {
  switch (uiAction) {
    case SPI_GETICONTITLELOGFONT:
      if (!pvParam) return FALSE;
      *static_cast<LOGFONTW*>(pvParam) = MessageFont();
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
      // sizeof(int) is the room of iPaddedBorderWidth, the last field. A size below that older
      // layout fails with nothing written.
      if (!metrics || metrics->cbSize < sizeof(NONCLIENTMETRICSW) - sizeof(int)) return FALSE;
      FillNonClientMetrics(metrics);
      return TRUE;
    }
    default: {
      const qw::SystemParametersFn extension = g_extension.load();
      // Actions not handled above go on with their arguments unchanged; with no extension set the
      // call fails.
      return extension ? extension(uiAction, uiParam, pvParam, fWinIni) : FALSE;
    }
  }
}

WIN_EXTERN_C_END
