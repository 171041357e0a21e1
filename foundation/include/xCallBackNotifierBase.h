// Carries progress reports of the client-network library from its threads to
// the thread that made the notifier: the library callback posts them to a
// hidden window whose procedure calls OnNotify there.
#pragma once

#include <windows.h>

#include <functional>
#include <map>

#include <atlstr.h>

#include "xUtilWindow.h"

#define WM_TASK_PROGRESS 2024

class xCallBackNotifierBase {
 public:
  using NotifyCallback = std::function<void(void* notifier)>;
  using FailureCallback = std::function<void(void* notifier, const CString& text)>;
  using ProgressCallback = std::function<void(void* notifier, int progress)>;

  xCallBackNotifierBase();
  // Releases only the base's request: a subclass releases its own.
  ~xCallBackNotifierBase();
  xCallBackNotifierBase(const xCallBackNotifierBase&) = delete;
  xCallBackNotifierBase& operator=(const xCallBackNotifierBase&) = delete;

  virtual void OnNotify(WPARAM code, LPARAM parameter) {}
  virtual void ReleaseRequest() {}

  // The library's task-message callback; `user` is the notifier.
  static BOOL TaskMsgCallback(int code, int parameter, void* user);
  BOOL PostNotify(WPARAM code, LPARAM parameter);
  void Stop(bool notify);
  // Reports the library queued for a request that has since been closed belong to
  // that request: a later request of the same notifier must not take them.
  void DropQueuedNotifications();

  void SetDoneCallback(NotifyCallback callback) { m_onDone = std::move(callback); }
  void SetFailureCallback(FailureCallback callback) { m_onFailure = std::move(callback); }
  void SetProgressCallback(ProgressCallback callback) { m_onProgress = std::move(callback); }
  void SetStopCallback(NotifyCallback callback) { m_onStop = std::move(callback); }

  HWND GetWindow() const { return m_hWnd; }
  // The notifier registered for a window, or null.
  static xCallBackNotifierBase* FindNotifier(HWND window);

 protected:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  CString m_strText;
  HWND m_hWnd = nullptr;
  NotifyCallback m_onDone;
  FailureCallback m_onFailure;
  ProgressCallback m_onProgress;
  NotifyCallback m_onStop;
};
