#include "HotKeyItem.h"

#include "HotKeyList.h"

namespace {

bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

HWND CHotKeyItem::RegistrationWnd() const {
  if (m_hRegWnd != nullptr) return m_hRegWnd;
  if (CHotKeyList::GetHotKeyWindow() != nullptr) return CHotKeyList::GetHotKeyWindow();
  return m_hTarget;
}

UINT CHotKeyItem::SystemModifiers() const {
  UINT modifiers = 0;
  if (m_dwFlags & kAlt) modifiers |= MOD_ALT;
  if (m_dwFlags & kCtrl) modifiers |= MOD_CONTROL;
  if (m_dwFlags & kShift) modifiers |= MOD_SHIFT;
  return modifiers;
}

BOOL CHotKeyItem::Register() {
  if ((m_dwFlags & kWantSystem) && (m_dwFlags & kRegistered)) {
    UnregisterHotKey(RegistrationWnd(), m_nId);
    m_dwFlags &= ~kRegistered;
  }
  if ((m_dwFlags & kActive) && (m_dwFlags & kWantSystem)) {
    if (RegisterHotKey(RegistrationWnd(), m_nId, SystemModifiers(), m_wKey)) {
      m_dwFlags |= kRegistered;
    } else {
      m_dwFlags &= ~kRegistered;
    }
  }
  return IsRegistered();
}

BOOL CHotKeyItem::Unregister() {
  if (!((m_dwFlags & kWantSystem) && (m_dwFlags & kRegistered))) return TRUE;
  const BOOL result = UnregisterHotKey(RegistrationWnd(), m_nId);
  m_dwFlags &= ~kRegistered;
  return result;
}

BOOL CHotKeyItem::SetFromHotKeyCtrl(WORD key, WORD ctrlModifiers) {
  m_wKey = key;
  m_dwFlags &= ~kCombinationMask;
  if (ctrlModifiers & kCtrlControl) m_dwFlags |= kCtrl;
  if (ctrlModifiers & kCtrlAlt) m_dwFlags |= kAlt;
  if (ctrlModifiers & kCtrlShift) m_dwFlags |= kShift;
  if (ctrlModifiers & kCtrlExtended) m_dwFlags |= kExtended;
  return Register();
}

void CHotKeyItem::GetHotKeyCtrlForm(WORD* key, WORD* ctrlModifiers) const {
  WORD modifiers = 0;
  if (m_dwFlags & kCtrl) modifiers |= kCtrlControl;
  if (m_dwFlags & kAlt) modifiers |= kCtrlAlt;
  if (m_dwFlags & kShift) modifiers |= kCtrlShift;
  if (m_dwFlags & kExtended) modifiers |= kCtrlExtended;
  if (key != nullptr) *key = m_wKey;
  if (ctrlModifiers != nullptr) *ctrlModifiers = modifiers;
}

BOOL CHotKeyItem::Enable(BOOL enable) {
  if (IsRegistered()) Unregister();
  const bool altWithoutCtrl = (m_dwFlags & kAlt) && !(m_dwFlags & kCtrl);
  if (enable || altWithoutCtrl) {
    m_dwFlags |= kWantSystem;
    return Register();
  }
  m_dwFlags &= ~kWantSystem;
  return FALSE;
}

BOOL CHotKeyItem::SetActive(BOOL active) {
  if (active) {
    m_dwFlags |= kActive;
  } else {
    m_dwFlags &= ~kActive;
  }
  return Register();
}

BOOL CHotKeyItem::Matches(WORD key) const {
  if (key != m_wKey) return FALSE;
  return KeyDown(VK_CONTROL) == ((m_dwFlags & kCtrl) != 0) && KeyDown(VK_MENU) == ((m_dwFlags & kAlt) != 0) &&
         KeyDown(VK_SHIFT) == ((m_dwFlags & kShift) != 0);
}

BOOL CHotKeyItem::SameCombination(const CHotKeyItem& other) const {
  return m_wKey == other.m_wKey && (m_dwFlags & kCombinationMask) == (other.m_dwFlags & kCombinationMask);
}

BOOL CHotKeyItem::Post() const {
  if (m_hTarget == nullptr || m_uMessage == 0) return FALSE;
  return PostMessageW(m_hTarget, m_uMessage, m_wParam, m_lParam);
}

void CHotKeyItem::ClearCombination() {
  m_wKey = 0;
  m_dwFlags &= ~kCombinationMask;
}
