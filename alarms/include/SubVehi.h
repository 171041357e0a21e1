// Base of the vehicle subscriptions: the window and message that hear of what
// the subscription brings, and the library's subscription handle.
#pragma once

#include <windows.h>

#include <atomic>

class CSubVehi {
 public:
  CSubVehi() = default;
  virtual ~CSubVehi() = default;
  CSubVehi(const CSubVehi&) = delete;
  CSubVehi& operator=(const CSubVehi&) = delete;

  virtual void SetNotify(HWND window, UINT message) {
    m_hNotify.store(window);
    m_uMessage.store(message);
  }
  virtual void Start() {}
  virtual void Stop() {}
  // `idnos`: `count` entries of 32 bytes, each a device IDNO.
  virtual void SetDevices(const char (*idnos)[32], int count) {}
  // Any thread: non-zero when the notify message was posted. Without a notify window
  // nothing is posted (a null window would post to the calling thread's queue, where
  // no one takes the message or frees what it carries).
  virtual BOOL PostNotify(WPARAM wParam, LPARAM lParam) {
    const HWND window = m_hNotify.load();
    return window != nullptr && ::PostMessageW(window, m_uMessage.load(), wParam, lParam);
  }

 protected:
  std::atomic<HWND> m_hNotify{nullptr};
  std::atomic<UINT> m_uMessage{0};
  void* m_hSubscribe = nullptr;
};
