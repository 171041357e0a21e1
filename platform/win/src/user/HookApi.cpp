// Hooks of the calling thread.
#include <mutex>

#include "HookTable.h"
#include "qw/Platform.h"
#include "qw/WaitCore.h"

using namespace qw;
using namespace qw::user;

namespace {

// WH_CBT hooks hear of window creation (HCBT_CREATEWND) only.
bool IsSupportedHook(int type) {
  return type == WH_MSGFILTER || type == WH_SYSMSGFILTER || type == WH_GETMESSAGE || type == WH_CALLWNDPROC ||
         type == WH_CBT;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
  if (!lpfn || !IsSupportedHook(idHook)) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  std::lock_guard lock(WaitMutex());
  return HookTable::Instance().Add(idHook, lpfn, dwThreadId ? dwThreadId : CurrentThreadId());
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
  std::lock_guard lock(WaitMutex());
  if (HookTable::Instance().Remove(hhk)) return TRUE;
  SetLastError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  std::optional<Hook> next;
  {
    std::lock_guard lock(WaitMutex());
    next = HookTable::Instance().After(hhk);
  }
  return next ? next->proc(nCode, wParam, lParam) : 0;
}

BOOL WINAPI CallMsgFilterW(LPMSG lpMsg, int nCode) {
  const LPARAM message = reinterpret_cast<LPARAM>(lpMsg);
  if (CallHookChain(WH_SYSMSGFILTER, nCode, 0, message)) return TRUE;
  return CallHookChain(WH_MSGFILTER, nCode, 0, message) ? TRUE : FALSE;
}

WIN_EXTERN_C_END
