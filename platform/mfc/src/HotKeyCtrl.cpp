/*
 * Wraps the common hot key control, whose value packs the virtual key in the low byte and the
 * modifiers in the high byte; without a key the name is empty.
 */
#include "HotKeyCtrl.h"

BOOL CHotKeyCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(HOTKEY_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CHotKeyCtrl::GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const {
  const DWORD hotKey = GetHotKey();
  wVirtualKeyCode = LOBYTE(LOWORD(hotKey));
  wModifiers = HIBYTE(LOWORD(hotKey));
}

CString CHotKeyCtrl::GetHotKeyName() const {
  CString name;
  if (LOBYTE(LOWORD(GetHotKey())) != 0) GetWindowText(name);
  return name;
}
