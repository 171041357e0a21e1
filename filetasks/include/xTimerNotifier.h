// A window timer that calls its closure on the thread that made it, every
// m_nInterval milliseconds while enabled.
#pragma once

#include <windows.h>

#include <functional>

class xTimerNotifier {
 public:
  using TimerCallback = std::function<void(xTimerNotifier* sender)>;
  enum { kTimerId = 1001 };

  xTimerNotifier();
  ~xTimerNotifier();
  xTimerNotifier(const xTimerNotifier&) = delete;
  xTimerNotifier& operator=(const xTimerNotifier&) = delete;

  void Enable(bool enable);
  bool IsRunning() const { return m_bRunning; }
  void SetTimerCallback(TimerCallback callback) { m_onTimer = std::move(callback); }

  int m_nInterval = 1000;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  bool m_bRunning = false;
  HWND m_hWnd = nullptr;
  TimerCallback m_onTimer;
};
