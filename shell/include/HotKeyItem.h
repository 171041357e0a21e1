// One hot key: a key combination bound to a message posted to a window. It is
// either registered with the system (it then arrives as WM_HOTKEY) or matched
// by the application's message filter while the program has the keyboard.
#pragma once

#include <windows.h>

class CHotKeyItem {
 public:
  enum : DWORD {
    kCtrl = 0x01,
    kAlt = 0x02,
    kShift = 0x04,
    kExtended = 0x08,
    kCombinationMask = 0x0F,
    kWantSystem = 0x10,
    kRegistered = 0x20,
    kActive = 0x40,
  };
  // Modifier bits of the hot-key control.
  enum : WORD { kCtrlShift = 1, kCtrlControl = 2, kCtrlAlt = 4, kCtrlExtended = 8 };

  CHotKeyItem() = default;
  CHotKeyItem(int id, DWORD flags, WORD key, HWND target, UINT message, WPARAM wParam, LPARAM lParam)
      : m_nId(id), m_dwFlags(flags), m_wKey(key), m_hTarget(target), m_uMessage(message), m_wParam(wParam),
        m_lParam(lParam) {}

  BOOL Register();
  BOOL Unregister();
  BOOL SetFromHotKeyCtrl(WORD key, WORD ctrlModifiers);
  void GetHotKeyCtrlForm(WORD* key, WORD* ctrlModifiers) const;
  BOOL Enable(BOOL enable);
  BOOL SetActive(BOOL active);
  BOOL IsEnabled() const { return (m_dwFlags & kWantSystem) != 0; }
  BOOL IsRegistered() const { return (m_dwFlags & kRegistered) != 0; }
  BOOL IsActive() const { return (m_dwFlags & kActive) != 0; }
  // The key with the current states of Ctrl, Alt and Shift.
  BOOL Matches(WORD key) const;
  BOOL SameCombination(const CHotKeyItem& other) const;
  BOOL Post() const;
  // Forgets the key and its modifiers (a combination that another item holds).
  void ClearCombination();

  int GetId() const { return m_nId; }
  DWORD GetFlags() const { return m_dwFlags; }
  WORD GetKey() const { return m_wKey; }
  HWND GetTarget() const { return m_hTarget; }
  UINT GetMessage() const { return m_uMessage; }
  void SetFlags(DWORD flags) { m_dwFlags = flags; }
  void SetRegistrationWnd(HWND wnd) { m_hRegWnd = wnd; }

 private:
  HWND RegistrationWnd() const;
  UINT SystemModifiers() const;

  int m_nId = -1;
  DWORD m_dwFlags = 0;
  WORD m_wKey = 0;
  HWND m_hTarget = nullptr;
  UINT m_uMessage = 0;
  WPARAM m_wParam = 0;
  LPARAM m_lParam = 0;
  HWND m_hRegWnd = nullptr;
};
