// The application's hot-key table, in the order of adding, and the window
// that system registrations are made on. Main thread only.
#pragma once

#include <windows.h>

#include <vector>

#include "HotKeyItem.h"

// The snapshot key of the video grid.
constexpr int HOTKEY_ID_SNAPSHOT = 4097;
constexpr WPARAM HOTKEY_SNAPSHOT_COMMAND = 32820;

class CHotKeyList {
 public:
  static CHotKeyList& Instance();

  // -1 when the id is taken. A combination another item holds is cleared from
  // the new item before it is added.
  int Add(CHotKeyItem item);
  CHotKeyItem* FindById(int id);
  CHotKeyItem* FindByCombination(const CHotKeyItem& combination);
  // Posts the bound message of the first active, unregistered item that the
  // key matches; true when one matched.
  BOOL DispatchKey(const MSG& msg);
  void UnregisterAll();
  int GetCount() const { return static_cast<int>(m_lstItems.size()); }

  static void SetHotKeyWindow(HWND wnd) { m_hHotKeyWnd = wnd; }
  static HWND GetHotKeyWindow() { return m_hHotKeyWnd; }

 private:
  std::vector<CHotKeyItem> m_lstItems;
  static HWND m_hHotKeyWnd;
};

// Builds the snapshot key from config.ini [HOTKEY] HOTKEY_4097 (Ctrl+R and
// inactive without a stored value) for `target` and adds it to the table.
void SetupSnapshotHotKey(HWND target);
