// Dialog units: a quarter of the dialog font's average character width
// horizontally, an eighth of its height vertically.
#pragma once

#include <windows.h>

#include "win/dialogs.h"

namespace qw::dialogs {

// The font a template asks for; null when it names none (the system font).
HFONT CreateTemplateFont(const DialogTemplate& dialog);
// Average character width (from the 52 letters) and height of `font`.
SIZE MeasureBaseUnits(HFONT font);
RECT DialogUnitsToPixels(const DialogUnitRect& rect, SIZE baseUnits);
// a * b / c rounded to the nearest integer.
int ScaleRounded(int a, int b, int c);

}  // namespace qw::dialogs
