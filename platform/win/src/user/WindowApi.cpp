// Creation, destruction and the relations between windows.
#include <algorithm>
#include <unistd.h>

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "AtomTable.h"
#include "ClassTable.h"
#include "CurrentQueue.h"
#include "HookTable.h"
#include "MessageCore.h"
#include "WindowTable.h"
#include "WindowTree.h"
#include "dialogs/DialogBuilder.h"
#include "Placement.h"
#include "TopLevelEvents.h"
#include "win/gdi.h"
#include "win/window.h"
#include "qw/Platform.h"
#include "qw/WaitCore.h"

using namespace qw;
using namespace qw::user;

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

Window* Find(HWND hwnd) { return WindowTable::Instance().Find(hwnd); }

Window* FindOrFail(HWND hwnd) {
  Window* window = Find(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

RECT InitialRect(DWORD style, int x, int y, int width, int height) {
  const bool child = (style & WS_CHILD) != 0;
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : kDefaultWidth;
    height = child ? 0 : kDefaultHeight;
  }
  return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

struct Placement {
  HWND parent = nullptr;
  HWND owner = nullptr;
  bool messageOnly = false;
};

bool ResolvePlacement(HWND hWndParent, DWORD style, Placement* placement) {
  if (hWndParent == HWND_MESSAGE) {
    placement->messageOnly = true;
    return true;
  }
  if (!hWndParent) {
    if (style & WS_CHILD) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return false;
    }
    return true;
  }
  Window* parent = FindOrFail(hWndParent);
  if (!parent) return false;
  if (style & WS_CHILD) {
    placement->parent = hWndParent;
  } else {
    placement->owner = RootOf(*parent).handle;
  }
  return true;
}

HWND AddWindow(DWORD dwExStyle, LPCWSTR lpClassName, DWORD dwStyle, const RECT& rect, HWND hWndParent, HMENU hMenu,
               HINSTANCE hInstance) {
  std::lock_guard lock(WaitMutex());
  auto windowClass = ClassTable::Instance().Find(lpClassName);
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Placement placement;
  if (!ResolvePlacement(hWndParent, dwStyle, &placement)) return nullptr;
  auto window = std::make_unique<Window>();
  window->threadId = CurrentThreadId();
  window->queue = CurrentQueueShared();
  window->windowClass = windowClass;
  window->proc = windowClass->info.lpfnWndProc;
  window->style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
  window->exStyle = dwExStyle;
  window->parent = placement.parent;
  window->owner = placement.owner;
  window->messageOnly = placement.messageOnly;
  window->rect = rect;
  window->clientArea = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  window->normalRect = rect;
  window->instance = hInstance;
  window->id = (dwStyle & WS_CHILD) ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
  window->extraBytes.assign(static_cast<size_t>(windowClass->info.cbWndExtra), 0);
  return WindowTable::Instance().Add(std::move(window)).handle;
}

void SendSizeAndMove(HWND hwnd) {
  RECT rect{};
  GetClientRect(hwnd, &rect);
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.right, rect.bottom));
  RECT windowRect{};
  {
    std::lock_guard lock(WaitMutex());
    if (const Window* window = Find(hwnd)) windowRect = window->rect;
  }
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(windowRect.left, windowRect.top));
}

std::vector<HWND> ChildrenOf(HWND hwnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = Find(hwnd);
  return window ? window->children : std::vector<HWND>{};
}

std::vector<HWND> OwnedBy(HWND owner) {
  std::lock_guard lock(WaitMutex());
  std::vector<HWND> owned;
  for (HWND hwnd : WindowTable::Instance().TopLevel()) {
    const Window* window = Find(hwnd);
    if (window && window->owner == owner) owned.push_back(hwnd);
  }
  return owned;
}

void SendDestroyParentFirst(HWND hwnd) {
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(hwnd)) SendDestroyParentFirst(child);
}

void SendNcDestroyChildrenFirst(HWND hwnd) {
  for (HWND child : ChildrenOf(hwnd)) SendNcDestroyChildrenFirst(child);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  HRGN region = nullptr;
  {
    std::lock_guard lock(WaitMutex());
    if (Window* window = Find(hwnd)) {
      region = window->region;
      WindowTable::Instance().EraseTree(*window);
    }
  }
  // The window owned its region.
  if (region) DeleteObject(region);
}

void MarkDestroying(HWND hwnd) {
  Window* window = Find(hwnd);
  if (!window) return;
  window->destroying = true;
  for (HWND child : window->children) MarkDestroying(child);
}

bool NameMatches(LPCWSTR wanted, const std::wstring& actual) { return !wanted || SameName(wanted, actual); }

bool ClassMatches(LPCWSTR wanted, const Window& window) {
  if (!wanted) return true;
  if (IS_INTRESOURCE(wanted)) return window.windowClass->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(wanted));
  return SameName(wanted, window.windowClass->name);
}

BOOL EnumHandles(const std::vector<HWND>& handles, WNDENUMPROC proc, LPARAM lParam) {
  for (HWND hwnd : handles) {
    if (IsWindow(hwnd) && !proc(hwnd, lParam)) return FALSE;
  }
  return TRUE;
}

void CollectDescendants(HWND hwnd, std::vector<HWND>& out) {
  const Window* window = Find(hwnd);
  if (!window) return;
  for (HWND child : window->children) {
    out.push_back(child);
    CollectDescendants(child, out);
  }
}

HWND SiblingAt(const Window& window, UINT cmd) {
  auto& siblings = WindowTable::Instance().SiblingsOf(window);
  if (siblings.empty()) return nullptr;
  if (cmd == GW_HWNDFIRST) return siblings.front();
  if (cmd == GW_HWNDLAST) return siblings.back();
  auto it = std::find(siblings.begin(), siblings.end(), window.handle);
  if (it == siblings.end()) return nullptr;
  if (cmd == GW_HWNDNEXT) return std::next(it) == siblings.end() ? nullptr : *std::next(it);
  return it == siblings.begin() ? nullptr : *std::prev(it);
}

HWND ReparentWindow(HWND hWndChild, HWND hWndNewParent) {
  std::lock_guard lock(WaitMutex());
  auto& table = WindowTable::Instance();
  Window* window = FindOrFail(hWndChild);
  if (!window) return nullptr;
  if (hWndNewParent && (!FindOrFail(hWndNewParent) || hWndNewParent == hWndChild ||
                        IsDescendant(hWndChild, hWndNewParent))) {
    return nullptr;
  }
  const HWND previous = window->parent;
  std::erase(table.SiblingsOf(*window), hWndChild);
  window->parent = hWndNewParent;
  window->messageOnly = false;
  NotePaintStateChange();
  table.InsertAtTopOfBand(*window);
  return previous ? previous : GetDesktopWindow();
}

}  // namespace

WIN_EXTERN_C_BEGIN

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  qw::dialogs::EnsureDialogClass();
  const RECT rect = InitialRect(dwStyle, X, Y, nWidth, nHeight);
  const HWND hwnd = AddWindow(dwExStyle, lpClassName, dwStyle, rect, hWndParent, hMenu, hInstance);
  if (!hwnd) return nullptr;
  NotifyTopLevel(hwnd, qw::TopLevelEvent::Created);
  CREATESTRUCTW create{lpParam,
                       hInstance,
                       hMenu,
                       hWndParent,
                       static_cast<int>(rect.bottom - rect.top),
                       static_cast<int>(rect.right - rect.left),
                       static_cast<int>(rect.top),
                       static_cast<int>(rect.left),
                       static_cast<LONG>(dwStyle),
                       lpWindowName,
                       lpClassName,
                       dwExStyle};
  const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
  CBT_CREATEWNDW cbt{&create, HWND_TOP};
  if (CallHookChain(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, createParam)) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  UpdateClientArea(hwnd);
  if (SendMessageW(hwnd, WM_CREATE, 0, createParam) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  SendSizeAndMove(hwnd);
  if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  {
    std::lock_guard lock(WaitMutex());
    Window* window = FindOrFail(hWnd);
    if (!window) return FALSE;
    if (window->threadId != CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (window->destroying) return TRUE;
    MarkDestroying(hWnd);
  }
  const bool topLevel = IsTopLevelWindow(hWnd);
  if (GetWindowLongW(hWnd, GWL_STYLE) & WS_VISIBLE) {
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (HWND owned : OwnedBy(hWnd)) DestroyWindow(owned);
  SendDestroyParentFirst(hWnd);
  SendNcDestroyChildrenFirst(hWnd);
  if (topLevel) NotifyTopLevelAlways(hWnd, qw::TopLevelEvent::Destroyed);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
  if (hWnd == GetDesktopWindow()) return TRUE;
  std::lock_guard lock(WaitMutex());
  return Find(hWnd) != nullptr;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hWnd);
  if (!window) return 0;
  if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(getpid());
  return window->threadId;
}

HWND WINAPI GetParent(HWND hWnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hWnd);
  if (!window) return nullptr;
  if (window->style & WS_CHILD) return window->parent;
  return (window->style & WS_POPUP) ? window->owner : nullptr;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
  if (hWndNewParent == GetDesktopWindow()) hWndNewParent = nullptr;
  const bool wasTopLevel = IsTopLevelWindow(hWndChild);
  const HWND previous = ReparentWindow(hWndChild, hWndNewParent);
  const bool isTopLevel = IsTopLevelWindow(hWndChild);
  if (previous && wasTopLevel != isTopLevel) {
    NotifyTopLevelAlways(hWndChild, isTopLevel ? qw::TopLevelEvent::Created : qw::TopLevelEvent::Destroyed);
  }
  return previous;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
  std::lock_guard lock(WaitMutex());
  Window* window = FindOrFail(hwnd);
  if (!window) return nullptr;
  switch (gaFlags) {
    case GA_PARENT:
      return window->parent;
    case GA_ROOT:
      return RootOf(*window).handle;
    case GA_ROOTOWNER: {
      Window* current = &RootOf(*window);
      while (Window* owner = current->owner ? Find(current->owner) : nullptr) current = &RootOf(*owner);
      return current->handle;
    }
    default:
      return nullptr;
  }
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hWnd);
  if (!window) return nullptr;
  switch (uCmd) {
    case GW_CHILD:
      return window->children.empty() ? nullptr : window->children.front();
    case GW_OWNER:
      return window->owner;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
      return SiblingAt(*window, uCmd);
    default:
      return nullptr;
  }
}

HWND WINAPI GetTopWindow(HWND hWnd) {
  if (hWnd) return GetWindow(hWnd, GW_CHILD);
  std::lock_guard lock(WaitMutex());
  const auto& topLevel = WindowTable::Instance().TopLevel();
  return topLevel.empty() ? nullptr : topLevel.front();
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  std::lock_guard lock(WaitMutex());
  return IsDescendant(hWndParent, hWnd) ? TRUE : FALSE;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  std::lock_guard lock(WaitMutex());
  const Window* dialog = FindOrFail(hDlg);
  if (!dialog) return nullptr;
  for (HWND child : dialog->children) {
    const Window* window = Find(child);
    if (window && static_cast<int>(window->id) == nIDDlgItem) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hWnd);
  return window ? static_cast<int>(window->id) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  const HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowTextW(item, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  const HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) {
    if (lpString && cchMax > 0) lpString[0] = L'\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  const std::wstring text = bSigned ? std::to_wstring(static_cast<int>(uValue)) : std::to_wstring(uValue);
  return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  if (lpTranslated) *lpTranslated = FALSE;
  wchar_t text[64];
  if (!GetDlgItemTextW(hDlg, nIDDlgItem, text, 64)) return 0;
  const wchar_t* cursor = text;
  while (*cursor == L' ') ++cursor;
  const bool negative = bSigned && *cursor == L'-';
  if (negative) ++cursor;
  if (*cursor < L'0' || *cursor > L'9') return 0;
  uint64_t value = 0;
  for (; *cursor >= L'0' && *cursor <= L'9'; ++cursor) {
    value = value * 10 + static_cast<uint64_t>(*cursor - L'0');
    if (value > (bSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
  }
  while (*cursor == L' ') ++cursor;
  if (*cursor != L'\0' || (bSigned && !negative && value > 0x7FFFFFFFull)) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<int64_t>(value)) : static_cast<UINT>(value);
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  std::vector<HWND> handles;
  {
    std::lock_guard lock(WaitMutex());
    handles = WindowTable::Instance().TopLevel();
  }
  return EnumHandles(handles, lpEnumFunc, lParam);
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  std::vector<HWND> handles;
  {
    std::lock_guard lock(WaitMutex());
    CollectDescendants(hWndParent, handles);
  }
  return EnumHandles(handles, lpEnumFunc, lParam);
}

BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
  std::vector<HWND> handles;
  {
    std::lock_guard lock(WaitMutex());
    for (HWND hwnd : WindowTable::Instance().TopLevel()) {
      if (Find(hwnd)->threadId == dwThreadId) handles.push_back(hwnd);
    }
  }
  return EnumHandles(handles, lpfn, lParam);
}

HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
  std::lock_guard lock(WaitMutex());
  auto& table = WindowTable::Instance();
  std::vector<HWND> candidates;
  if (hWndParent == HWND_MESSAGE) {
    candidates = table.MessageOnly();
  } else if (hWndParent) {
    const Window* parent = FindOrFail(hWndParent);
    if (!parent) return nullptr;
    candidates = parent->children;
  } else {
    candidates = table.TopLevel();
  }
  auto it = candidates.begin();
  if (hWndChildAfter) {
    it = std::find(candidates.begin(), candidates.end(), hWndChildAfter);
    if (it == candidates.end()) return nullptr;
    ++it;
  }
  for (; it != candidates.end(); ++it) {
    const Window* window = Find(*it);
    if (window && ClassMatches(lpszClass, *window) && NameMatches(lpszWindow, window->text)) return *it;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

WIN_EXTERN_C_END
