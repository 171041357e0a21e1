// The font a control draws with and its metrics.
#pragma once

#include <windows.h>

namespace qc {

// The font WM_SETFONT gave the control, else the default GUI font.
HFONT FontOrDefault(HFONT font);

// The metrics of `font` as the control's DC measures it.
TEXTMETRICW FontMetrics(HWND control, HFONT font);

}  // namespace qc
