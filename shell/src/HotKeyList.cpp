#include "HotKeyList.h"

#include "ConfigSelvoINI.h"

HWND CHotKeyList::m_hHotKeyWnd = nullptr;

CHotKeyList& CHotKeyList::Instance() {
  static CHotKeyList list;
  return list;
}

int CHotKeyList::Add(CHotKeyItem item) {
  if (item.GetId() != -1 && FindById(item.GetId()) != nullptr) return -1;
  if (FindByCombination(item) != nullptr) item.ClearCombination();
  m_lstItems.push_back(item);
  return 0;
}

CHotKeyItem* CHotKeyList::FindById(int id) {
  if (id == -1) return nullptr;
  for (CHotKeyItem& item : m_lstItems) {
    if (item.GetId() == id) return &item;
  }
  return nullptr;
}

CHotKeyItem* CHotKeyList::FindByCombination(const CHotKeyItem& combination) {
  for (CHotKeyItem& item : m_lstItems) {
    if (item.SameCombination(combination)) return &item;
  }
  return nullptr;
}

BOOL CHotKeyList::DispatchKey(const MSG& msg) {
  for (const CHotKeyItem& item : m_lstItems) {
    if (!item.IsActive() || item.IsRegistered()) continue;
    if (!item.Matches(static_cast<WORD>(msg.wParam))) continue;
    item.Post();
    return TRUE;
  }
  return FALSE;
}

void CHotKeyList::UnregisterAll() {
  for (CHotKeyItem& item : m_lstItems) item.Unregister();
  m_lstItems.clear();
}

void SetupSnapshotHotKey(HWND target) {
  CHotKeyItem item(HOTKEY_ID_SNAPSHOT, CHotKeyItem::kCtrl, 'R', target, WM_COMMAND, HOTKEY_SNAPSHOT_COMMAND, 0);
  int active = 0;
  int wantSystem = 0;
  WORD key = 0;
  WORD modifiers = 0;
  if (CConfigSelvoINI::GetInstance()->GetHotKey(HOTKEY_ID_SNAPSHOT, &active, &wantSystem, &key, &modifiers)) {
    item.SetFlags(active == 1 ? CHotKeyItem::kCtrl | CHotKeyItem::kActive : CHotKeyItem::kCtrl);
    item.Register();
    item.SetFromHotKeyCtrl(key, modifiers);
    item.Enable(wantSystem);
  }
  CHotKeyList::Instance().Add(item);
}
