// The dialog class's window procedure: calls the dialog procedure and gives
// the dialog behaviour for what that leaves unhandled.
#include <windows.h>

#include "DialogState.h"
#include "win/dialogs.h"

using namespace qw::dialogs;

namespace {

// Messages whose dialog-procedure answer is the result itself rather than a
// handled flag with the result in DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return true;
    default:
      return false;
  }
}

void RestyleButton(HWND dialog, int id, DWORD style) {
  HWND button = GetDlgItem(dialog, id);
  if (button && (SendMessageW(button, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    SendMessageW(button, BM_SETSTYLE, style, TRUE);
  }
}

LRESULT SetDefault(HWND dialog, int id) {
  DialogState state;
  if (!FindDialogState(dialog, &state)) return FALSE;
  if (state.defaultId && state.defaultId != id) RestyleButton(dialog, state.defaultId, BS_PUSHBUTTON);
  SetDefaultId(dialog, id);
  if (id) RestyleButton(dialog, id, BS_DEFPUSHBUTTON);
  return TRUE;
}

LRESULT GetDefault(HWND dialog) {
  DialogState state;
  if (!FindDialogState(dialog, &state) || !state.defaultId) return 0;
  return MAKELRESULT(state.defaultId, DC_HASDEFID);
}

LRESULT NextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                               : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
  if (!target || !IsChild(dialog, target)) return 0;
  // An edit reached from the keyboard has its text selected, so typing replaces it.
  if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
  SetFocus(target);
  return 0;
}

// Gives the focus back to the control that had it when the dialog was last
// deactivated (or that WM_INITDIALOG chose), else to the first tab stop.
void RestoreFocus(HWND dialog) {
  DialogState state;
  if (FindDialogState(dialog, &state) && state.focus && IsChild(dialog, state.focus) &&
      IsWindowEnabled(state.focus)) {
    SetFocus(state.focus);
    return;
  }
  if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) SetFocus(first);
}

LRESULT Activate(HWND dialog, WPARAM wParam) {
  if (LOWORD(wParam) != WA_INACTIVE) {
    RestoreFocus(dialog);
    return 0;
  }
  const HWND focus = GetFocus();
  if (focus && IsChild(dialog, focus)) SetSavedFocus(dialog, focus);
  return 0;
}

LRESULT Close(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (!cancel || IsWindowEnabled(cancel)) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  }
  return 0;
}

LRESULT DefaultDialogBehaviour(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: return Close(dialog);
    case DM_GETDEFID: return GetDefault(dialog);
    case DM_SETDEFID: return SetDefault(dialog, static_cast<int>(wParam));
    case WM_NEXTDLGCTL: return NextControl(dialog, wParam, lParam);
    case WM_SETFOCUS: RestoreFocus(dialog); return 0;
    case WM_ACTIVATE: return Activate(dialog, wParam);
    case WM_GETFONT: {
      DialogState state;
      return FindDialogState(dialog, &state) ? reinterpret_cast<LRESULT>(state.font) : 0;
    }
    case WM_NCDESTROY: ForgetDialogState(dialog); break;
    default: break;
  }
  return DefWindowProcW(dialog, message, wParam, lParam);
}

}  // namespace

WIN_EXTERN_C_BEGIN

LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
  if (proc) {
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    const INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
    if (AnswersDirectly(Msg)) return handled;
    if (handled) return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
    if (!IsWindow(hDlg)) return 0;
  }
  return DefaultDialogBehaviour(hDlg, Msg, wParam, lParam);
}

WIN_EXTERN_C_END
