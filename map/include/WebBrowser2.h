// CWebBrowser2: the window through which the program hosts the system's web
// browser control and forwards the few automation calls it makes. The
// control's state lives in the control.
#pragma once

#include <afxwin.h>

class CWebBrowser2 : public CWnd {
  DECLARE_DYNCREATE(CWebBrowser2)
 public:
  static const CLSID& GetClsid();

  // The control as a child of `parent` (no persistence, storage or licence key).
  BOOL Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT nID);

  // Each call throws COleDispatchException when the control refuses it.
  void Navigate(LPCTSTR url);
  void SetOffline(BOOL value);
  void SetSilent(BOOL value);
  void SetRegisterAsBrowser(BOOL value);
  void SetRegisterAsDropTarget(BOOL value);
  void SetTheaterMode(BOOL value);
  void SetAddressBar(BOOL value);
};
