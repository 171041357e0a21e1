// Creating, running and ending dialogs; dialog units; button checks.
#include <windows.h>

#include "DialogBuilder.h"
#include "DialogState.h"
#include "DialogUnits.h"
#include "qw/ModalLoop.h"
#include "win/dialogs.h"

using namespace qw::dialogs;

namespace {

std::optional<qw::DialogTemplate> TemplateNamed(LPCWSTR name) {
  auto dialog = qw::FindDialogTemplate(qw::ResourceId(name));
  if (!dialog) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return dialog;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (!lpTemplate) return nullptr;
  return CreateDialogWindow(hInstance, *lpTemplate, hWndParent, lpDialogFunc, dwInitParam);
}

HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  const auto dialog = TemplateNamed(lpTemplateName);
  return dialog ? CreateDialogWindow(hInstance, *dialog, hWndParent, lpDialogFunc, dwInitParam) : nullptr;
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (!hDialogTemplate) return -1;
  return RunModalDialog(hInstance, *hDialogTemplate, hWndParent, lpDialogFunc, dwInitParam, MSGF_DIALOGBOX);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  const auto dialog = TemplateNamed(lpTemplateName);
  return dialog ? RunModalDialog(hInstance, *dialog, hWndParent, lpDialogFunc, dwInitParam, MSGF_DIALOGBOX) : -1;
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  if (!MarkEnded(hDlg, nResult)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!qw::EndModalLoop(hDlg, static_cast<int>(nResult))) ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  DialogState state;
  if (!lpRect || !FindDialogState(hDlg, &state)) return FALSE;
  lpRect->left = ScaleRounded(lpRect->left, state.baseUnits.cx, 4);
  lpRect->right = ScaleRounded(lpRect->right, state.baseUnits.cx, 4);
  lpRect->top = ScaleRounded(lpRect->top, state.baseUnits.cy, 8);
  lpRect->bottom = ScaleRounded(lpRect->bottom, state.baseUnits.cy, 8);
  return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void) {
  const SIZE units = MeasureBaseUnits(nullptr);
  return static_cast<LONG>(MAKELONG(units.cx, units.cy));
}

BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    SendDlgItemMessageW(hDlg, id, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  if (!GetDlgItem(hDlg, nIDButton)) return FALSE;
  SendDlgItemMessageW(hDlg, nIDButton, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return static_cast<UINT>(SendDlgItemMessageW(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

WIN_EXTERN_C_END
