// How controls tell their parent: WM_COMMAND codes, WM_NOTIFY records and the
// WM_CTLCOLOR* brushes.
#pragma once

#include <windows.h>

namespace qc {

// WM_COMMAND with the control's id and `code`, sent to the parent.
void NotifyCommand(HWND control, UINT code);

// Fills hwndFrom/idFrom/code and sends WM_NOTIFY to the parent; the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);

// The brush the parent answers to `ctlColorMessage` for this control's DC,
// or the default of DefWindowProc when the parent gives none.
HBRUSH ControlColorBrush(HWND control, HDC dc, UINT ctlColorMessage);

}  // namespace qc
