// CMenu: a menu handle with the menu functions as members. A CMenu made by
// LoadMenu, CreateMenu or CreatePopupMenu (or given one by Attach) destroys
// its menu when it is destroyed, unless the menu was detached first.
#pragma once

#include <windows.h>

#include "Object.h"
#include "StringT.h"

class CWnd;

class CMenu : public CObject {
 public:
  CMenu() = default;
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const;
  // The menu of a CMenu pointer that may be null; null for null.
  static HMENU SafeHmenuOf(const CMenu* menu);
  bool operator==(const CMenu& other) const { return m_hMenu == other.m_hMenu; }
  bool operator!=(const CMenu& other) const { return m_hMenu != other.m_hMenu; }

  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(LPCTSTR resourceName);
  BOOL LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEW(nIDResource)); }
  BOOL DestroyMenu();
  // Fails when the object already holds a menu or `menu` is null.
  BOOL Attach(HMENU menu);
  HMENU Detach();
  // The object attached to `menu` on this thread, else a temporary wrapper
  // that lives until the thread's next idle time (DeleteTempMap).
  static CMenu* PASCAL FromHandle(HMENU menu);
  static void PASCAL DeleteTempMap();

  BOOL AppendMenu(UINT flags, UINT_PTR nIDNewItem = 0, LPCTSTR newItem = nullptr) {
    return ::AppendMenuW(m_hMenu, flags, nIDNewItem, newItem);
  }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR nIDNewItem = 0, LPCTSTR newItem = nullptr) {
    return ::InsertMenuW(m_hMenu, position, flags, nIDNewItem, newItem);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR nIDNewItem = 0, LPCTSTR newItem = nullptr) {
    return ::ModifyMenuW(m_hMenu, position, flags, nIDNewItem, newItem);
  }
  BOOL InsertMenuItem(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE) {
    return ::InsertMenuItemW(m_hMenu, item, byPosition, info);
  }
  BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE) const {
    return ::GetMenuItemInfoW(m_hMenu, item, byPosition, info);
  }
  BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE) {
    return ::SetMenuItemInfoW(m_hMenu, item, byPosition, info);
  }
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }

  CMenu* GetSubMenu(int position) const;
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  int GetMenuString(UINT nIDItem, LPTSTR text, int maxCount, UINT flags) const {
    return ::GetMenuStringW(m_hMenu, nIDItem, text, maxCount, flags);
  }
  int GetMenuString(UINT nIDItem, CString& text, UINT flags) const;
  UINT GetMenuState(UINT nID, UINT flags) const { return ::GetMenuState(m_hMenu, nID, flags); }
  UINT EnableMenuItem(UINT nIDEnableItem, UINT enable) {
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, enable));
  }
  UINT CheckMenuItem(UINT nIDCheckItem, UINT check) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, check); }
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT flags) {
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, flags);
  }
  BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }
  UINT GetDefaultItem(UINT flags, BOOL byPosition = FALSE) const {
    return ::GetMenuDefaultItem(m_hMenu, byPosition, flags);
  }

  // Shows the pop-up at the screen point and tracks it. With TPM_RETURNCMD
  // answers the chosen command (0 for none); otherwise posts WM_COMMAND to
  // `owner` and answers whether the menu ran.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
  BOOL TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params);
};
