// What list boxes and combo boxes share as owner-drawn controls: the plain
// look of a row with its text, and the parent's owner-draw messages handed to
// the control's virtual functions.
#pragma once

#include <optional>

#include "afxwin.h"

namespace qm {

// Fills the row in the selection colours and draws its text.
void DrawTextRow(const DRAWITEMSTRUCT& item, const CString& text);

// The answer to a reflected WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM or
// WM_DELETEITEM after calling the control's virtual; nullopt for other messages.
template <typename Control>
std::optional<LRESULT> AnswerOwnerDraw(Control& control, UINT message, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM: control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return TRUE;
    case WM_MEASUREITEM: control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); return TRUE;
    case WM_COMPAREITEM: return control.CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
    case WM_DELETEITEM: control.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); return TRUE;
    default: return std::nullopt;
  }
}

}  // namespace qm
