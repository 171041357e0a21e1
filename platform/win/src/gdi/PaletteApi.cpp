// Palettes. Every surface is true colour, so a palette changes no pixel:
// selecting one only swaps which palette the DC reports, and realising maps
// no entries.
#include <map>
#include <mutex>

#include "DeviceContext.h"
#include "win/userext.h"

namespace {

// The palette a DC has before any other is selected.
HPALETTE DefaultPalette() {
  static char marker;
  return reinterpret_cast<HPALETTE>(&marker);
}

struct SelectedPalettes {
  std::mutex mutex;
  std::map<HDC, HPALETTE> byDc;
};

SelectedPalettes& PaletteSelections() {
  static SelectedPalettes* const selected = new SelectedPalettes;
  return *selected;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd) {
  if (!hPal || !qw::gdi::LookupDc(hdc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SelectedPalettes& selected = PaletteSelections();
  std::lock_guard lock(selected.mutex);
  auto [entry, added] = selected.byDc.try_emplace(hdc, DefaultPalette());
  HPALETTE previous = entry->second;
  entry->second = hPal;
  if (hPal == DefaultPalette()) selected.byDc.erase(entry);
  return previous;
}

UINT WINAPI RealizePalette(HDC hdc) {
  if (!qw::gdi::LookupDc(hdc)) return GDI_ERROR;
  return 0;
}

WIN_EXTERN_C_END
