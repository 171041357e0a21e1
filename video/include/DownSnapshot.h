// A picture that a device takes now, fetched over the media library into the
// file path. The notify window hears (1, code) for a failure and (3, 0) when
// the picture is complete.
#pragma once

#include "DownObject.h"

// The main window's notify messages for a single snapshot and a series.
constexpr UINT WM_SNAPSHOT_DONE = 2025;
constexpr UINT WM_SNAPSHOT_MULTIPLE_RESULT = 2026;

// wParam of the notify message; for SNAPSHOT_PICTURE_READY lParam is the
// path of the picture just completed, valid during the (sent) call only.
enum SnapshotOutcome { SNAPSHOT_FAILED = 1, SNAPSHOT_FINISHED = 3, SNAPSHOT_PICTURE_READY = 5 };

class CDevBase;

class CDownSnapshot : public CDownObject {
 public:
  CDownSnapshot() = default;
  ~CDownSnapshot() override = default;

  BOOL Start() override;
  BOOL Stop() override;
  BOOL IsIdle() const override { return m_hSnapshot == 0; }
  CString GetTitle() const override;
  void DoRealMsgCB(int code) override;

 protected:
  // The device of the vehicle that carries the channel, or null.
  CDevBase* FindChannelDevice() const;
  // Logs the code; true when it was one of those handled here.
  bool HandleCommonCode(const wchar_t* logFormat, int code);
  static void SnapMsgCallback(int code, void* user);
  static void SnapDataCallback(const char* data, int length, int offset, void* user);
  static void IgnoreSnapMsg(int, void*) {}
  static void IgnoreSnapData(const char*, int, int, void*) {}
};
