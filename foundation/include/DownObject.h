// Base of the objects that fetch one remote thing for a window: the target
// file, the device and channel it comes from, and the window told the outcome.
#pragma once

#include <windows.h>

class CDownObject {
 public:
  CDownObject() = default;
  virtual ~CDownObject() = default;
  CDownObject(const CDownObject&) = delete;
  CDownObject& operator=(const CDownObject&) = delete;

  // Starts the download; its outcome is reported to `notify`. FALSE when it
  // could not start (the outcome is then reported as a failure too).
  virtual BOOL Start(HWND notify) = 0;
  virtual void Stop() = 0;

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
  wchar_t m_szDownFileName[MAX_PATH] = {};
  int m_nDevId = -1;
  int m_nChannel = 0;
};
