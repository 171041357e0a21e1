// A picture that a device takes now, fetched over the media library into the
// target file. The outcome goes to the notify window as WM_SNAPSHOT_DONE.
#pragma once

#include <atlstr.h>

#include <cstdio>
#include <mutex>

#include "DownObject.h"

// wParam: the outcome; lParam: for SNAPSHOT_PICTURE_READY the picture's path.
constexpr UINT WM_SNAPSHOT_DONE = 2025;
constexpr UINT WM_SNAPSHOT_MULTIPLE_RESULT = 2026;

enum SnapshotOutcome { SNAPSHOT_FAILED = 1, SNAPSHOT_FINISHED = 3, SNAPSHOT_PICTURE_READY = 5 };

class CDownSnapshot : public CDownObject {
 public:
  CDownSnapshot() = default;
  ~CDownSnapshot() override;

  // The device's IDNO, which the media library asks for.
  void SetDevIdno(const char* idno) { m_strIdno = idno; }
  BOOL Start(HWND notify) override;
  void Stop() override;

 protected:
  // Media library threads.
  virtual void OnMessage(int code);
  virtual void OnData(const char* data, int length, int offset);
  virtual UINT ResultMessage() const { return WM_SNAPSHOT_DONE; }
  virtual int Open();
  void Report(int outcome, LPARAM param = 0);
  // Writes into the open picture file; false when none is open or it fails.
  bool WritePicture(const char* data, int length, int offset);
  void ClosePicture();

  CStringA m_strIdno;
  HWND m_hNotify = nullptr;
  int m_hSnapshot = 0;
  std::mutex m_Lock;
  FILE* m_pFile = nullptr;
  bool m_bWriteFailed = false;

 private:
  static void MessageCallback(int code, void* user);
  static void DataCallback(const char* data, int length, int offset, void* user);
};
