// Base of the objects that fetch one remote thing for a window: the file that
// receives it, the device and channel it comes from, and the window told the
// outcome with a message of the owner's choice.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <cstdio>
#include <mutex>

class CDownObject {
 public:
  CDownObject() = default;
  // Closes the output file.
  virtual ~CDownObject();
  CDownObject(const CDownObject&) = delete;
  CDownObject& operator=(const CDownObject&) = delete;

  // Non-zero when started.
  virtual BOOL Start() { return FALSE; }
  // Non-zero when something running was stopped.
  virtual BOOL Stop() { return FALSE; }
  virtual BOOL IsIdle() const { return TRUE; }
  virtual CString GetTitle() const { return CString(); }
  // Posts the notify message; wParam 2 is never passed on.
  virtual void Notify(WPARAM wParam, LPARAM lParam);
  // The library's message codes and picture bytes, on the library's thread.
  virtual void DoRealMsgCB(int) {}
  // Writes the bytes at `offset`, zeros filling any gap before them.
  virtual void OnData(const char* data, int length, int offset);

  void SetNotify(HWND notifyWnd, UINT notifyMsg) {
    m_hNotifyWnd = notifyWnd;
    m_uNotifyMsg = notifyMsg;
  }
  const wchar_t* GetDownFileName() const { return m_szDownFileName; }
  // At most MAX_PATH - 1 characters are kept.
  void SetDownFileName(const wchar_t* name);
  int GetDevId() const { return m_nDevId; }
  int GetChannel() const { return m_nChannel; }
  void SetDevice(int devId, int channel) {
    m_nDevId = devId;
    m_nChannel = channel;
  }

 protected:
  // Opens the file path for writing, emptied; no file when it cannot be opened.
  void OpenOutputFile();
  void CloseOutputFile();

  wchar_t m_szDownFileName[MAX_PATH] = {};
  int m_nDevId = -1;
  int m_nChannel = 0;
  int m_hSnapshot = 0;
  HWND m_hNotifyWnd = nullptr;
  UINT m_uNotifyMsg = 0;

 private:
  std::mutex m_FileLock;
  FILE* m_pOutputFile = nullptr;
};
