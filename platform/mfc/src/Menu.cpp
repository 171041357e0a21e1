#include "Menu.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "Wnd.h"
#include "afx.h"

namespace {

// The menus a thread's CMenu objects hold, and the wrappers made for others.
struct ThreadMenus {
  std::unordered_map<HMENU, CMenu*> permanent;
  std::unordered_map<HMENU, std::unique_ptr<CMenu>> temporary;
};

thread_local ThreadMenus t_menus;

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

HMENU CMenu::GetSafeHmenu() const { return m_hMenu; }

HMENU CMenu::SafeHmenuOf(const CMenu* menu) { return menu ? menu->m_hMenu : nullptr; }

BOOL CMenu::LoadMenu(LPCTSTR resourceName) { return Attach(::LoadMenuW(AfxGetResourceHandle(), resourceName)); }

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  return ::DestroyMenu(Detach());
}

BOOL CMenu::Attach(HMENU menu) {
  if (menu == nullptr || m_hMenu != nullptr) return FALSE;
  m_hMenu = menu;
  t_menus.permanent[menu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  if (menu) {
    auto found = t_menus.permanent.find(menu);
    if (found != t_menus.permanent.end() && found->second == this) t_menus.permanent.erase(found);
  }
  m_hMenu = nullptr;
  return menu;
}

CMenu* PASCAL CMenu::FromHandle(HMENU menu) {
  if (menu == nullptr) return nullptr;
  auto permanent = t_menus.permanent.find(menu);
  if (permanent != t_menus.permanent.end()) return permanent->second;
  std::unique_ptr<CMenu>& wrapper = t_menus.temporary[menu];
  if (!wrapper) {
    // A wrapper does not own its menu: it is never registered as permanent.
    wrapper = std::make_unique<CMenu>();
    wrapper->m_hMenu = menu;
  }
  return wrapper.get();
}

void PASCAL CMenu::DeleteTempMap() {
  std::unordered_map<HMENU, std::unique_ptr<CMenu>> wrappers;
  wrappers.swap(t_menus.temporary);
  for (auto& entry : wrappers) entry.second->m_hMenu = nullptr;
}

CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

int CMenu::GetMenuString(UINT nIDItem, CString& text, UINT flags) const {
  const int length = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, flags);
  if (length <= 0) {
    text.Empty();
    return 0;
  }
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  ::GetMenuStringW(m_hMenu, nIDItem, buffer.data(), length + 1, flags);
  text = buffer.data();
  return text.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, CWnd::SafeHwndOf(owner), rect);
}

BOOL CMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params) {
  return ::TrackPopupMenuEx(m_hMenu, flags, x, y, CWnd::SafeHwndOf(owner), params);
}
