#include "StockObjects.h"

#include <array>
#include <cwchar>

#include "Brush.h"
#include "Font.h"
#include "Pen.h"

namespace qw::gdi {

namespace {

constexpr int kStockCount = DC_PEN + 1;

HGDIOBJ RegisterStock(std::shared_ptr<GdiObject> object) {
  object->MarkStock();
  return RegisterObject(std::move(object));
}

HGDIOBJ StockPen(UINT style, COLORREF color) {
  return RegisterStock(std::make_shared<Pen>(LOGPEN{style, POINT{1, 0}, color}));
}

HGDIOBJ StockFont(const wchar_t* face, LONG height, LONG weight) {
  LOGFONTW font = DefaultGuiLogFont();
  font.lfHeight = height;
  font.lfWeight = weight;
  std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return RegisterStock(std::make_shared<Font>(font));
}

struct StockTable {
  std::array<HGDIOBJ, kStockCount> objects{};
  HBITMAP defaultBitmap = nullptr;

  StockTable() {
    objects[WHITE_BRUSH] = RegisterStock(Brush::Solid(RGB(255, 255, 255)));
    objects[LTGRAY_BRUSH] = RegisterStock(Brush::Solid(RGB(192, 192, 192)));
    objects[GRAY_BRUSH] = RegisterStock(Brush::Solid(RGB(128, 128, 128)));
    objects[DKGRAY_BRUSH] = RegisterStock(Brush::Solid(RGB(64, 64, 64)));
    objects[BLACK_BRUSH] = RegisterStock(Brush::Solid(RGB(0, 0, 0)));
    objects[NULL_BRUSH] = RegisterStock(Brush::Hollow());
    objects[DC_BRUSH] = RegisterStock(Brush::Solid(RGB(255, 255, 255)));
    objects[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
    objects[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
    objects[NULL_PEN] = StockPen(PS_NULL, RGB(0, 0, 0));
    objects[DC_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
    objects[SYSTEM_FONT] = StockFont(L"System", 16, FW_BOLD);
    objects[DEVICE_DEFAULT_FONT] = StockFont(L"System", 16, FW_BOLD);
    objects[ANSI_VAR_FONT] = StockFont(L"MS Sans Serif", 13, FW_NORMAL);
    objects[ANSI_FIXED_FONT] = StockFont(L"DejaVu Sans Mono", 12, FW_NORMAL);
    objects[OEM_FIXED_FONT] = StockFont(L"DejaVu Sans Mono", 12, FW_NORMAL);
    objects[SYSTEM_FIXED_FONT] = StockFont(L"DejaVu Sans Mono", 16, FW_NORMAL);
    objects[DEFAULT_GUI_FONT] = StockFont(L"Tahoma", -11, FW_NORMAL);
    auto bitmap = Bitmap::CreateDevice(1, 1, 1);
    defaultBitmap = static_cast<HBITMAP>(RegisterStock(bitmap));
  }
};

StockTable& Table() {
  static StockTable* table = new StockTable;
  return *table;
}

}  // namespace

HGDIOBJ StockObject(int index) {
  if (index < 0 || index >= kStockCount) return nullptr;
  return Table().objects[index];
}

HBITMAP DefaultBitmapHandle() { return Table().defaultBitmap; }

}  // namespace qw::gdi
