// The stock objects: created once, never deleted.
#pragma once

#include <memory>

#include "Bitmap.h"
#include "GdiObject.h"

namespace qw::gdi {

HGDIOBJ StockObject(int index);
// The 1x1 monochrome bitmap a new memory DC starts with.
HBITMAP DefaultBitmapHandle();
// The stock objects whose colour the DC holds (SetDCBrushColor, SetDCPenColor).
inline HGDIOBJ StockObjectDcBrush() { return StockObject(DC_BRUSH); }
inline HGDIOBJ StockObjectDcPen() { return StockObject(DC_PEN); }

}  // namespace qw::gdi
