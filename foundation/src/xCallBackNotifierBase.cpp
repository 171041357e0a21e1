/*
 * Carries a task's progress to a notifier object through a hidden window. TaskMsgCallback posts
 * code and parameter without waiting, and the thread that created the window later receives them
 * in WindowProc, which finds the object by its window and calls OnNotify. A message whose window
 * is not in the map is dropped.
 */
#include "xCallBackNotifierBase.h"

namespace {

// Changed only by constructors and destructors, all on the UI thread.
std::map<HWND, xCallBackNotifierBase*>& WindowMap() {
  static std::map<HWND, xCallBackNotifierBase*> notifiers;
  return notifiers;
}

}  // namespace

xCallBackNotifierBase::xCallBackNotifierBase() {
  m_hWnd = xCreateUtilWindow(GetModuleHandleW(nullptr), WindowProc);
  if (m_hWnd) WindowMap()[m_hWnd] = this;
}

xCallBackNotifierBase::~xCallBackNotifierBase() {
  if (m_hWnd) {
    xDestroyUtilWindow(m_hWnd);
    WindowMap().erase(m_hWnd);
    m_hWnd = nullptr;
  }
  // Derived parts are already destroyed here, so only the base's own version may run.
  xCallBackNotifierBase::ReleaseRequest();
  m_onDone = nullptr;
  m_onFailure = nullptr;
  m_onProgress = nullptr;
  m_onStop = nullptr;
  m_strText.Empty();
}

BOOL xCallBackNotifierBase::TaskMsgCallback(int code, int parameter, void* user) {
  return static_cast<xCallBackNotifierBase*>(user)->PostNotify(static_cast<WPARAM>(code),
                                                               static_cast<LPARAM>(parameter));
}

BOOL xCallBackNotifierBase::PostNotify(WPARAM code, LPARAM parameter) {
  return PostMessageW(m_hWnd, WM_TASK_PROGRESS, code, parameter);
}

void xCallBackNotifierBase::Stop(bool notify) {
  ReleaseRequest();
  if (notify && m_onStop) m_onStop(this);
}

void xCallBackNotifierBase::DropQueuedNotifications() {
  MSG message;
  // PeekMessageW sees only the calling thread's queue, so this has to run on the window's thread.
  // A null window would match messages of other windows too, hence the check.
  while (m_hWnd && PeekMessageW(&message, m_hWnd, WM_TASK_PROGRESS, WM_TASK_PROGRESS, PM_REMOVE)) {
  }
}

xCallBackNotifierBase* xCallBackNotifierBase::FindNotifier(HWND window) {
  const auto entry = WindowMap().find(window);
  return entry == WindowMap().end() ? nullptr : entry->second;
}

LRESULT CALLBACK xCallBackNotifierBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TASK_PROGRESS) return DefWindowProcW(window, message, wParam, lParam);
  xCallBackNotifierBase* notifier = FindNotifier(window);
  if (!notifier) return 0;
  notifier->OnNotify(wParam, lParam);
  return 1;
}
