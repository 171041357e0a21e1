// Building and querying menus.
#include <cwchar>
#include <map>
#include <mutex>

#include "MenuTable.h"

using namespace qw::dialogs;

namespace {

// MF_POPUP and MF_BYPOSITION are in neither mask: a non-null subMenu stands for the first, and the
// second only says how an item is addressed.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT kTypeBits = MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK |
                           MF_RIGHTJUSTIFY | MFT_RADIOCHECK;

MenuTable& Menus() { return MenuTable::Instance(); }

// The menu and index of an item given by position in `menu` or by command
// anywhere below it.
bool Locate(HMENU menu, UINT item, bool byPosition, HMENU* holder, size_t* index) {
  // The search runs on a copy of the items. Items() has released the table's lock by the time of
  // the recursive call, which takes it again; the mutex is not recursive.
  std::vector<MenuItem> items;
  if (!Menus().Items(menu, &items)) return false;
  if (byPosition) {
    if (item >= items.size()) return false;
    *holder = menu;
    *index = item;
    return true;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    // Depth first, so a match inside a sub-menu wins over a later sibling with the same id. An
    // item that opens a sub-menu is never matched by its own id, only by position.
    if (items[i].subMenu && Locate(items[i].subMenu, item, false, holder, index)) return true;
    if (!items[i].subMenu && items[i].id == item) {
      *holder = menu;
      *index = i;
      return true;
    }
  }
  return false;
}

bool EditItem(HMENU menu, UINT item, bool byPosition, const std::function<void(MenuItem&)>& change) {
  HMENU holder = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, byPosition, &holder, &index)) return false;
  // `change` runs with the table's lock held, so it must not call back into Menus() or it would
  // deadlock.
  return Menus().Edit(holder, [&](std::vector<MenuItem>& items) { change(items[index]); });
}

bool ReadItem(HMENU menu, UINT item, bool byPosition, MenuItem* out) {
  HMENU holder = nullptr;
  size_t index = 0;
  std::vector<MenuItem> items;
  if (!Locate(menu, item, byPosition, &holder, &index) || !Menus().Items(holder, &items)) return false;
  *out = items[index];
  return true;
}

MenuItem ItemFromFlags(UINT flags, UINT_PTR idOrMenu, LPCWSTR text) {
  MenuItem item;
  item.type = flags & kTypeBits;
  item.state = flags & kStateBits;
  // The same argument is a menu handle for a popup and a command id otherwise; the field not used
  // keeps its default.
  if (flags & MF_POPUP) {
    item.subMenu = reinterpret_cast<HMENU>(idOrMenu);
  } else {
    item.id = static_cast<UINT>(idOrMenu);
  }
  // For a bitmap item the text argument is really a bitmap handle, so it must never be read as a
  // string. Separators and owner-drawn items drop the argument, and a null text leaves the item's
  // text empty.
  if (flags & MF_BITMAP) {
    item.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(text));
  } else if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW)) && text) {
    item.text = text;
  }
  return item;
}

bool InsertAt(HMENU menu, UINT position, bool byPosition, MenuItem item) {
  // Position -1 means append, even when the caller asked by command. The clamp below also turns
  // any position past the end into an append: position 9 in a menu of three items inserts at 3.
  if (byPosition || position == static_cast<UINT>(-1)) {
    return Menus().Edit(menu, [&](std::vector<MenuItem>& items) {
      const size_t at = position < items.size() ? position : items.size();
      items.insert(items.begin() + static_cast<long>(at), std::move(item));
    });
  }
  HMENU holder = nullptr;
  size_t index = 0;
  // By command, the new item goes in front of the one found, in whichever sub-menu holds it, which
  // need not be `menu` itself.
  if (!Locate(menu, position, false, &holder, &index)) return false;
  return Menus().Edit(holder, [&](std::vector<MenuItem>& items) {
    items.insert(items.begin() + static_cast<long>(index), std::move(item));
  });
}

bool RemoveItem(HMENU menu, UINT position, UINT flags, bool destroySubMenu) {
  HMENU holder = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, (flags & MF_BYPOSITION) != 0, &holder, &index)) return false;
  HMENU subMenu = nullptr;
  Menus().Edit(holder, [&](std::vector<MenuItem>& items) {
    // The handle is saved before the erase and destroyed only after Edit returns, because Destroy
    // takes the same lock that is held here.
    subMenu = items[index].subMenu;
    items.erase(items.begin() + static_cast<long>(index));
  });
  // This is the whole difference between the two callers: DeleteMenu destroys the sub-menu, while
  // RemoveMenu leaves it alive for the caller to use again.
  if (destroySubMenu && subMenu) Menus().Destroy(subMenu);
  return true;
}

HMENU BuildMenu(const qw::MenuTemplate& entries) {
  HMENU menu = Menus().Create();
  for (const auto& entry : entries) {
    // A popup's sub-menu is built completely, by recursion, before its entry is appended, since
    // the entry needs the finished handle. Other entries pass their id in the same argument.
    const UINT_PTR idOrMenu = (entry.flags & MF_POPUP) ? reinterpret_cast<UINT_PTR>(BuildMenu(entry.items)) : entry.id;
    AppendMenuW(menu, entry.flags, idOrMenu, entry.text.c_str());
  }
  return menu;
}

// Only the fields named in fMask are changed, so the function serves both a new item, whose other
// fields keep their defaults, and an existing one, which keeps its other values.
void ApplyInfo(MenuItem& item, const MENUITEMINFOW& info) {
  if (info.fMask & MIIM_ID) item.id = info.wID;
  if (info.fMask & MIIM_STATE) item.state = info.fState & kStateBits;
  if (info.fMask & MIIM_SUBMENU) item.subMenu = info.hSubMenu;
  if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
  if (info.fMask & (MIIM_FTYPE | MIIM_TYPE)) item.type = info.fType & kTypeBits;
  if (info.fMask & MIIM_BITMAP) item.bitmap = info.hbmpItem;
  // MIIM_TYPE covers type and text together, but dwTypeData is a string only when the type is none
  // of separator, bitmap or owner-drawn. MIIM_STRING asks for the text outright, and a null
  // pointer then clears it.
  const bool textInType = (info.fMask & MIIM_TYPE) && !(info.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
  if ((info.fMask & MIIM_STRING) || textInType) item.text = info.dwTypeData ? info.dwTypeData : L"";
}

void CopyText(const std::wstring& text, LPWSTR buffer, UINT capacity) {
  if (!buffer || capacity == 0) return;
  // One place is kept for the terminator: "Options" into a buffer of 5 copies "Opti" and ends it.
  // The early return above keeps capacity - 1 from wrapping round at zero.
  const size_t count = std::min<size_t>(text.size(), capacity - 1);
  std::wmemcpy(buffer, text.data(), count);
  buffer[count] = L'\0';
}

void FillInfo(const MenuItem& item, MENUITEMINFOW& info) {
  if (info.fMask & MIIM_ID) info.wID = item.id;
  if (info.fMask & MIIM_STATE) info.fState = item.state;
  if (info.fMask & MIIM_SUBMENU) info.hSubMenu = item.subMenu;
  if (info.fMask & MIIM_DATA) info.dwItemData = item.data;
  if (info.fMask & (MIIM_FTYPE | MIIM_TYPE)) info.fType = item.type;
  if (info.fMask & MIIM_BITMAP) info.hbmpItem = item.bitmap;
  if (info.fMask & (MIIM_STRING | MIIM_TYPE)) {
    // cch is the buffer's capacity on the way in and the full text length, without terminator, on
    // the way out, even when the copy was cut short. With a null dwTypeData only the length comes
    // back, so a caller can size its buffer first.
    CopyText(item.text, info.dwTypeData, info.cch);
    info.cch = static_cast<UINT>(item.text.size());
  }
}

std::mutex g_windowMenusMutex;
std::map<HWND, HMENU> g_windowMenus;

}  // namespace

WIN_EXTERN_C_BEGIN

HMENU WINAPI CreateMenu(void) { return Menus().Create(); }
HMENU WINAPI CreatePopupMenu(void) { return Menus().Create(); }
BOOL WINAPI DestroyMenu(HMENU hMenu) { return Menus().Destroy(hMenu); }
BOOL WINAPI IsMenu(HMENU hMenu) { return Menus().Exists(hMenu); }

HMENU WINAPI LoadMenuW(HINSTANCE, LPCWSTR lpMenuName) {
  const auto entries = qw::FindMenuTemplate(qw::ResourceId(lpMenuName));
  if (!entries) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return BuildMenu(*entries);
}

BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  // The -1 selects the append branch of InsertAt, so `hMenu` itself gets the item and no search by
  // command takes place.
  return InsertAt(hMenu, static_cast<UINT>(-1), true, ItemFromFlags(uFlags, uIDNewItem, lpNewItem));
}

BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  return InsertAt(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0, ItemFromFlags(uFlags, uIDNewItem, lpNewItem));
}

BOOL WINAPI InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi) {
  if (!lpmi) return FALSE;
  MenuItem entry;
  ApplyInfo(entry, *lpmi);
  return InsertAt(hmenu, item, fByPosition != FALSE, std::move(entry));
}

BOOL WINAPI ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  const MenuItem replacement = ItemFromFlags(uFlags, uIDNewItem, lpNewItem);
  // The whole item is replaced, so data set earlier goes back to 0 and flags not passed are
  // cleared. SetMenuItemInfoW is the call that changes single fields.
  return EditItem(hMnu, uPosition, (uFlags & MF_BYPOSITION) != 0, [&](MenuItem& item) { item = replacement; });
}

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return RemoveItem(hMenu, uPosition, uFlags, false); }
BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return RemoveItem(hMenu, uPosition, uFlags, true); }

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
  MenuItem item;
  // Null stands for a negative or missing position as well as for an item without a sub-menu.
  return nPos >= 0 && ReadItem(hMenu, static_cast<UINT>(nPos), true, &item) ? item.subMenu : nullptr;
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
  std::vector<MenuItem> items;
  // -1 tells an unknown handle from an empty menu, which gives 0.
  return Menus().Items(hMenu, &items) ? static_cast<int>(items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  MenuItem item;
  if (nPos < 0 || !ReadItem(hMenu, static_cast<UINT>(nPos), true, &item)) return static_cast<UINT>(-1);
  // An item that opens a sub-menu reports -1, the same answer as a missing one, because it carries
  // no command.
  return item.subMenu ? static_cast<UINT>(-1) : item.id;
}

int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
  MenuItem item;
  if (!ReadItem(hMenu, uIDItem, (flags & MF_BYPOSITION) != 0, &item)) return 0;
  // Without a usable buffer the full length is returned; with one, the number of characters that
  // fitted.
  if (!lpString || cchMax <= 0) return static_cast<int>(item.text.size());
  CopyText(item.text, lpString, static_cast<UINT>(cchMax));
  return static_cast<int>(std::wcslen(lpString));
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  MenuItem item;
  if (!ReadItem(hMenu, uId, (uFlags & MF_BYPOSITION) != 0, &item)) return static_cast<UINT>(-1);
  const UINT flags = item.type | item.state | (item.subMenu ? MF_POPUP : 0);
  if (!item.subMenu) return flags;
  // For a popup the item count of its sub-menu goes above the low byte: three items and no other
  // flags give 0x300 | MF_POPUP = 0x310.
  return flags | (static_cast<UINT>(GetMenuItemCount(item.subMenu)) << 8);
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  MenuItem before;
  const bool byPosition = (uEnable & MF_BYPOSITION) != 0;
  // The item is read before the edit because the result is its previous state; -1 means there is
  // no such item, while 0 means it was enabled.
  if (!ReadItem(hMenu, uIDEnableItem, byPosition, &before)) return -1;
  EditItem(hMenu, uIDEnableItem, byPosition, [&](MenuItem& item) {
    // MF_ENABLED is 0, so passing it only clears the two bits. The check mark and other state bits
    // are kept.
    item.state = (item.state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  });
  return static_cast<BOOL>(before.state & (MF_GRAYED | MF_DISABLED));
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  MenuItem before;
  const bool byPosition = (uCheck & MF_BYPOSITION) != 0;
  if (!ReadItem(hMenu, uIDCheckItem, byPosition, &before)) return static_cast<DWORD>(-1);
  EditItem(hMenu, uIDCheckItem, byPosition, [&](MenuItem& item) {
    // MF_UNCHECKED is 0, so a call without MF_CHECKED simply clears the mark.
    item.state = (item.state & ~static_cast<UINT>(MF_CHECKED)) | (uCheck & MF_CHECKED);
  });
  return before.state & MF_CHECKED;
}

BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
  const bool byPosition = (flags & MF_BYPOSITION) != 0;
  bool found = false;
  for (UINT item = first; item <= last; ++item) {
    // One existing item in the range is enough for success, and gaps in the ids are skipped. With
    // first 10, last 12 and check 11, items 10 and 12 lose the mark and its radio look, and 11
    // gets both.
    found |= EditItem(hmenu, item, byPosition, [&](MenuItem& entry) {
      entry.state &= ~static_cast<UINT>(MF_CHECKED);
      entry.type &= ~static_cast<UINT>(MFT_RADIOCHECK);
      if (item == check) {
        entry.state |= MF_CHECKED;
        entry.type |= MFT_RADIOCHECK;
      }
    });
  }
  return found;
}

BOOL WINAPI SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii) {
  if (!lpmii) return FALSE;
  return EditItem(hmenu, item, fByPositon != FALSE, [&](MenuItem& entry) { ApplyInfo(entry, *lpmii); });
}

BOOL WINAPI GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii) {
  MenuItem entry;
  if (!lpmii || !ReadItem(hmenu, item, fByPosition != FALSE, &entry)) return FALSE;
  FillInfo(entry, *lpmii);
  return TRUE;
}

BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
  HMENU holder = nullptr;
  size_t index = 0;
  // Item -1 removes the default without naming a new one, so nothing needs to be located.
  const bool clearOnly = uItem == static_cast<UINT>(-1);
  if (!clearOnly && !Locate(hMenu, uItem, fByPos != 0, &holder, &index)) return FALSE;
  return Menus().Edit(hMenu, [&](std::vector<MenuItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
      // The flag is cleared on each item before the chosen one gets it, so a menu has at most one
      // default.
      items[i].state &= ~static_cast<UINT>(MF_DEFAULT);
      if (!clearOnly && holder == hMenu && i == index) items[i].state |= MF_DEFAULT;
    }
  });
}

UINT WINAPI GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT) {
  std::vector<MenuItem> items;
  if (!Menus().Items(hMenu, &items)) return static_cast<UINT>(-1);
  for (size_t i = 0; i < items.size(); ++i) {
    // The third parameter is ignored: only this menu's own items are looked at, not those of a
    // sub-menu.
    if (items[i].state & MF_DEFAULT) return fByPos ? static_cast<UINT>(i) : items[i].id;
  }
  return static_cast<UINT>(-1);
}

BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
  if (!IsWindow(hWnd)) return FALSE;
  std::lock_guard lock(g_windowMenusMutex);
  // Only the association is recorded; a null menu overwrites the earlier one and makes GetMenu
  // answer null.
  g_windowMenus[hWnd] = hMenu;
  return TRUE;
}

HMENU WINAPI GetMenu(HWND hWnd) {
  std::lock_guard lock(g_windowMenusMutex);
  const auto it = g_windowMenus.find(hWnd);
  // The entry may outlast its window, so the window is checked again before the menu is handed
  // out.
  return it != g_windowMenus.end() && IsWindow(hWnd) ? it->second : nullptr;
}

// Nothing is drawn here; the result only says whether the window exists.
BOOL WINAPI DrawMenuBar(HWND hWnd) { return IsWindow(hWnd); }

WIN_EXTERN_C_END
