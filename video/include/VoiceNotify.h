// What the three voice session objects share: the window told of the
// library's reports and the callback that posts them there.
#pragma once

#include <windows.h>

#include <atomic>

#define WM_VOICE_MONITOR_MSG 5120
#define WM_VOICE_TALKBACK_MSG 5121
#define WM_VOICE_BROADCAST_MSG 5122

class CVoiceNotify {
 public:
  void SetNotify(HWND hWnd, UINT message) {
    m_nNotifyMsg = message;
    m_hNotifyWnd = hWnd;
  }
  // Registered with the library; may run on one of its threads. Posts the
  // code (wParam) to the notify window.
  static void VoiceMsgCallback(int code, void* user);

 protected:
  std::atomic<HWND> m_hNotifyWnd{nullptr};
  std::atomic<UINT> m_nNotifyMsg{0};
};
