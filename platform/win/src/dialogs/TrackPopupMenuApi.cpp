// Pop-up menus: scripted answers first, else a real menu window and its loop.
#include "MenuTable.h"
#include "PopupMenuTracker.h"
#include "qw/ModalAnswers.h"

using namespace qw::dialogs;

namespace {

// The sub-menus leading to an enabled command `id` below `menu`, `menu` first.
bool PathTo(HMENU menu, UINT id, std::vector<HMENU>* path) {
  std::vector<MenuItem> items;
  if (!MenuTable::Instance().Items(menu, &items)) return false;
  path->push_back(menu);
  for (const auto& item : items) {
    // A disabled sub-menu is skipped with everything below it, as a user could not open it either.
    if (item.state & (MF_GRAYED | MF_DISABLED)) continue;
    if (item.subMenu && PathTo(item.subMenu, id, path)) return true;
    if (!item.subMenu && !(item.type & MF_SEPARATOR) && item.id == id) return true;
  }
  // Takes back this menu's own entry, so a failed search leaves the path as it was and the caller
  // can try the next item.
  path->pop_back();
  return false;
}

void NotifyOpen(HWND owner, HMENU menu, UINT flags) {
  if (flags & TPM_NONOTIFY) return;
  SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
  // Sent before the menu is searched or laid out, giving the owner the chance to update its items.
  SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
}

void NotifyClose(HWND owner, UINT flags) {
  if (flags & TPM_NONOTIFY) return;
  // The flags 0xFFFF with a null menu handle are the standard sign that the menu has closed.
  SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
}

// As if the user opened the sub-menus down to the command and clicked it;
// 0 when the command is not an enabled item of the menu.
UINT ScriptedChoice(HMENU menu, HWND owner, UINT flags, const qw::ModalAnswer& answer) {
  if (answer.cancel) return 0;
  std::vector<HMENU> path;
  const UINT id = static_cast<UINT>(answer.result);
  if (!PathTo(menu, id, &path)) return 0;
  // Starts at 1 because NotifyOpen has already announced the top menu.
  for (size_t level = 1; level < path.size() && !(flags & TPM_NONOTIFY); ++level) {
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(path[level]), MAKELPARAM(0, FALSE));
  }
  path.clear();
  // Searched again because the owner may have changed items while handling those messages; a
  // command greyed out in reply gives 0.
  return PathTo(menu, id, &path) ? id : 0;
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS) {
  if (!IsMenu(hMenu) || !IsWindow(hwnd)) {
    SetLastError(IsMenu(hMenu) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  NotifyOpen(hwnd, hMenu, uFlags);
  const auto answer = qw::TakeModalAnswer(qw::ModalRequest{qw::ModalKind::Menu, hwnd, {}, {}, uFlags});
  const UINT chosen = answer ? ScriptedChoice(hMenu, hwnd, uFlags, *answer)
                             : PopupMenuTracker(hMenu, hwnd, uFlags).Track(x, y);
  NotifyClose(hwnd, uFlags);
  // With TPM_RETURNCMD the id is the return value and no WM_COMMAND is posted; 0 then means no
  // choice.
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // Posted rather than sent, so the owner handles the command after this call has queued it and
  // after WM_EXITMENULOOP.
  if (chosen) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL WINAPI EndMenu(void) {
  PopupMenuTracker* tracker = ActiveTracker();
  if (!tracker) return FALSE;
  // This just marks the menu as finished; its windows close once control is back in the tracker's
  // loop.
  tracker->Cancel();
  return TRUE;
}

WIN_EXTERN_C_END
