// CHotKeyCtrl: the hot-key control.
#pragma once

#include <commctrl.h>

#include "Wnd.h"

class CHotKeyCtrl : public CWnd {
  DECLARE_DYNAMIC(CHotKeyCtrl)
 public:
  CHotKeyCtrl() = default;

  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // The virtual key in the low byte, the HOTKEYF_* modifiers in the high byte.
  void SetHotKey(WORD wVirtualKeyCode, WORD wModifiers) {
    SendMessage(HKM_SETHOTKEY, MAKEWORD(wVirtualKeyCode, wModifiers));
  }
  DWORD GetHotKey() const { return (DWORD)SendMessage(HKM_GETHOTKEY); }
  void GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const;
  void SetRules(WORD wInvalidComb, WORD wModifiers) { SendMessage(HKM_SETRULES, wInvalidComb, MAKELPARAM(wModifiers, 0)); }
  // The combination as the control shows it ("Ctrl + Alt + A"); empty when none is set.
  CString GetHotKeyName() const;
};
