#include "afx.h"

#include "WinApp.h"
#include "WinThread.h"
#include "Wnd.h"

namespace {

UINT WithDefaultIcon(UINT type) {
  if (type & MB_ICONMASK) return type;
  switch (type & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
      return type | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return type | MB_ICONQUESTION;
    default:
      return type;
  }
}

HWND MessageBoxOwner() {
  HWND active = ::GetActiveWindow();
  if (active && ::GetWindowThreadProcessId(active, nullptr) == ::GetCurrentThreadId()) return active;
  return CWnd::SafeHwndOf(AfxGetMainWnd());
}

}  // namespace

HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)); }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

int AFXAPI AfxMessageBox(LPCTSTR text, UINT type, UINT) {
  const CWinApp* app = AfxGetApp();
  const wchar_t* caption = app && app->m_pszAppName ? app->m_pszAppName : L"";
  return ::MessageBoxW(MessageBoxOwner(), text ? text : L"", caption, WithDefaultIcon(type));
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT type, UINT nIDHelp) {
  CString prompt;
  prompt.LoadString(nIDPrompt);
  return AfxMessageBox(prompt.GetString(), type, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
